#include "platform/terminal/terminal_write.h"

#include <unistd.h>

#include <cstddef>

namespace vostrika::platform {

void WriteToTerminal(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace vostrika::platform
