// What the file services share among their files: the system's words for an error and
// the path forms that the system calls take.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>

namespace vostrika::platform::dosfs {

// The system's words for errno `number`.
std::string SystemError(int number);
// Puts them in `error` unless it is null.
void SetError(std::string* error, int number);
// Why what stands under a name of this file type (st_mode) is not read or replaced as a
// file: the system's words for a directory, else what it is.
std::string NotAFileReason(mode_t mode);
// The system calls take "." where the system's own paths say "" for the current directory.
std::string SystemPath(std::string_view path);
// The path cut after its last '/': the directory part ("" or ending in '/') and the rest.
std::pair<std::string_view, std::string_view> SplitDirectory(std::string_view path);

}  // namespace vostrika::platform::dosfs
