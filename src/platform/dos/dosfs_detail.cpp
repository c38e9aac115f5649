#include "platform/dos/dosfs_detail.h"

#include <system_error>

namespace vostrika::platform::dosfs {

std::string SystemError(int number) {
  return std::error_code(number, std::generic_category()).message();
}

void SetError(std::string* error, int number) {
  if (error != nullptr) *error = SystemError(number);
}

std::string SystemPath(std::string_view path) {
  return path.empty() ? std::string(".") : std::string(path);
}

std::pair<std::string_view, std::string_view> SplitDirectory(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view{}, path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

}  // namespace vostrika::platform::dosfs
