#include "sysex/checksums.h"

#include <numeric>

namespace vostrika::sysex {

namespace {

constexpr unsigned SevenBits = 0x7F;
constexpr unsigned KawaiOffset = 0xA5;

unsigned Sum(std::span<const std::uint8_t> covered) {
  return std::accumulate(covered.begin(), covered.end(), 0u);
}

}  // namespace

std::uint8_t ComplementChecksum(std::span<const std::uint8_t> covered) {
  return static_cast<std::uint8_t>((0u - Sum(covered)) & SevenBits);
}

std::uint8_t KawaiChecksum(std::span<const std::uint8_t> covered) {
  return static_cast<std::uint8_t>((Sum(covered) + KawaiOffset) & SevenBits);
}

std::uint8_t XorChecksum(std::span<const std::uint8_t> covered) {
  const unsigned all =
      std::accumulate(covered.begin(), covered.end(), 0u,
                      [](unsigned value, std::uint8_t byte) { return value ^ byte; });
  return static_cast<std::uint8_t>(all & SevenBits);
}

std::uint8_t SumChecksum(std::span<const std::uint8_t> covered) {
  return static_cast<std::uint8_t>(Sum(covered) & SevenBits);
}

}  // namespace vostrika::sysex
