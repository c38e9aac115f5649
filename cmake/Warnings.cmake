# The warning set every target of the project builds with. The test and fuzz builds turn
# warnings into errors, so that none comes in unseen; a build for use (the package, the
# demo) does not, so that a newer compiler's new warning never stops it.
option(VOSTRIKA_WARNINGS_AS_ERRORS "Fail the build on any warning" OFF)

function(vostrika_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wunused
    -Woverloaded-virtual -Wnull-dereference -Wdouble-promotion -Wformat=2
    -Wimplicit-fallthrough)
  if(VOSTRIKA_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
