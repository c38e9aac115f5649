// Writes to the terminal on the way out, at the program's end and from a fatal-signal
// handler, where nothing may wait or report back.
#pragma once

#include <string_view>

namespace vostrika::platform {

// Writes all of `bytes` to `fd`, giving up at the first write that fails or writes
// nothing. Async-signal-safe: it calls write alone.
void WriteToTerminal(int fd, std::string_view bytes);

}  // namespace vostrika::platform
