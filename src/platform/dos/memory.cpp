/*
 * Measures afresh on each call how much memory can still be taken, as the smaller of two system
 * figures, unless a fixed figure is set.
 */
#include "platform/dos/memory.h"

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

namespace vostrika::platform {

namespace {

std::optional<std::uint64_t> fixedFigure;

// MemAvailable of /proc/meminfo, in bytes.
std::uint64_t AvailableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kilobytes = 0;
  std::string unit;
  while (meminfo >> key >> kilobytes >> unit) {
    if (key == "MemAvailable:") return kilobytes * 1024;
  }
  // Without a figure this bound drops out of the minimum, and the address-space limit decides.
  return std::numeric_limits<std::uint64_t>::max();
}

// What the address-space limit leaves beside what the process maps already.
std::uint64_t AddressSpaceLeft() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  const std::uint64_t used = pages * 4096;
  // The subtraction is unsigned and would wrap to a huge figure: a limit of 8192 with 3 pages
  // (12288) mapped gives 0.
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

}  // namespace

std::uint64_t LargestFreeBlock() {
  // Tests whether a figure is set, not its value, so a fixed 0 counts.
  if (fixedFigure) return *fixedFigure;
  return std::min(AvailableMemory(), AddressSpaceLeft());
}

void SetLargestFreeBlockForTesting(std::optional<std::uint64_t> bytes) {
  fixedFigure = bytes;
}

}  // namespace vostrika::platform
