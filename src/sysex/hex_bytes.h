// Bytes as the reports show them: two upper-case hex digits each, one blank between.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vostrika::sysex {

std::string HexBytes(std::span<const std::uint8_t> bytes);
std::string HexByte(std::uint8_t byte);

}  // namespace vostrika::sysex
