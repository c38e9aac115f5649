// Number fields: a field of digits (with a sign for ReadIntValue) whose value must lie
// in a range. A wrong number or one out of the range is shown on the error row of
// FieldInputSettings and asked again; an empty field or Esc leaves the value as it was.
#pragma once

#include <cstdint>
#include <string_view>

namespace vostrika::screenkit {

// A maximum of 0 means the largest value of the type; a minimum not below the maximum
// its smallest.
void ReadByteValue(int column, int row, int fieldLength, std::string_view prompt, int frameStyle,
                   std::uint8_t& value, std::uint8_t minimum, std::uint8_t maximum);
void ReadIntValue(int column, int row, int fieldLength, std::string_view prompt, int frameStyle,
                  std::int16_t& value, std::int16_t minimum, std::int16_t maximum);

}  // namespace vostrika::screenkit
