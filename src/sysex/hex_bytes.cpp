#include "sysex/hex_bytes.h"

#include <string_view>

namespace vostrika::sysex {

namespace {
constexpr std::string_view Digits = "0123456789ABCDEF";
}

std::string HexByte(std::uint8_t byte) {
  return {Digits[byte >> 4], Digits[byte & 0x0F]};
}

std::string HexBytes(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += HexByte(byte);
  }
  return text;
}

}  // namespace vostrika::sysex
