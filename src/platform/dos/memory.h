// The largest free block of memory, as the DOS heap reported it: here the smaller of
// the memory available to the system and what the address-space limit leaves.
#pragma once

#include <cstdint>
#include <optional>

namespace vostrika::platform {

std::uint64_t LargestFreeBlock();
// Tests fix the figure (none: measure again).
void SetLargestFreeBlockForTesting(std::optional<std::uint64_t> bytes);

}  // namespace vostrika::platform
