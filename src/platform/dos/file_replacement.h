// Writing a file whole or not at all: the dump files and the parameter file are replaced
// through a temporary file beside the target, so a failed or interrupted write never
// leaves half a file behind.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vostrika::platform::dosfs {

// Writes the pieces, in order, to a temporary file in the target's directory, flushes
// it to the disk and renames it over the target. On failure nothing is left behind and
// the target is as it was; the reason is in `error` (the system's words).
bool ReplaceFile(std::string_view path, std::span<const std::span<const std::uint8_t>> pieces,
                 std::string* error = nullptr);

}  // namespace vostrika::platform::dosfs
