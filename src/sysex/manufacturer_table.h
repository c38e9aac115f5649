// The public table of manufacturer IDs, as data: sorted by ID, one entry a line.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vostrika::sysex {

struct OneByteMaker {
  std::uint8_t id;
  std::string_view name;
};

// An ID of three bytes: 00, then these two.
struct ThreeByteMaker {
  std::uint8_t second;
  std::uint8_t third;
  std::string_view name;
};

std::span<const OneByteMaker> OneByteMakers();
std::span<const ThreeByteMaker> ThreeByteMakers();

}  // namespace vostrika::sysex
