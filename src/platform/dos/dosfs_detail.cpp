/*
 * Words system errors and file types as messages and shapes paths for the system calls, with no
 * state between calls.
 */
#include "platform/dos/dosfs_detail.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace vostrika::platform::dosfs {

std::string SystemError(int number) {
  return std::error_code(number, std::generic_category()).message();
}

void SetError(std::string* error, int number) {
  if (error != nullptr) *error = SystemError(number);
}

std::string NotAFileReason(mode_t mode) {
  if (S_ISDIR(mode)) return SystemError(EISDIR);
  if (S_ISFIFO(mode)) return "it is a FIFO, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
  if (S_ISSOCK(mode)) return "it is a socket, not a file";
  return "not a regular file";
}

std::string SystemPath(std::string_view path) {
  return path.empty() ? std::string(".") : std::string(path);
}

std::pair<std::string_view, std::string_view> SplitDirectory(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view{}, path};
  // The slash stays with the directory so that a name can be appended directly: "/A" gives "/" and
  // "A", "DIR/" gives "DIR/" and "". Both views point into the caller's characters and must not
  // outlive them.
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

}  // namespace vostrika::platform::dosfs
