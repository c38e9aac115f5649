// What the command-line modes say on standard error, and the exit codes they end with.
#pragma once

#include <ostream>
#include <string_view>

namespace vostrika::commands {

inline constexpr int DoneExitCode = 0;
// The transfer failed: the interface refused a byte, nothing came, the dump was lost.
inline constexpr int FailedExitCode = 1;
// A command line, port, directory or file that cannot be used; nothing was done.
inline constexpr int UnusableExitCode = 2;

// One line "vostrika: TEXT". A text the screen shows in a box comes with blanks around
// it; they are left out.
void Say(std::ostream& err, std::string_view text);

}  // namespace vostrika::commands
