// Port arguments name cards, devices, clients and ports by decimal numbers.
#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace vostrika::platform {

// Whether `text` is a number written in decimal digits alone (no sign, no blanks).
inline bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

}  // namespace vostrika::platform
