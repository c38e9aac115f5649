#include "screenkit/number_field.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "platform/terminal/input.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/fast_write.h"
#include "screenkit/field_editor.h"
#include "screenkit/field_input.h"
#include "screenkit/keyboard.h"
#include "text/strings.h"

namespace vostrika::screenkit {

namespace {

using platform::ScreenColumns;
using platform::ScreenRows;

// Larger than any limit a number field can have, so a long run of digits is simply
// out of range instead of wrapping around.
constexpr std::int64_t BeyondAnyRange = 1'000'000;

struct NumberRange {
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
};

bool IsDigit(char character) {
  return character >= '0' && character <= '9';
}
bool IsSign(char character) {
  return character == '+' || character == '-';
}

bool DigitText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsDigit);
}

bool SignedDigitText(std::string_view text) {
  if (!text.empty() && IsSign(text.front())) text.remove_prefix(1);
  return DigitText(text);
}

// An optional sign and at least one digit; anything else is not a number.
std::optional<std::int64_t> NumberIn(std::string_view text) {
  bool negative = false;
  if (!text.empty() && IsSign(text.front())) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !DigitText(text)) return std::nullopt;
  std::int64_t magnitude = 0;
  for (char digit : text) magnitude = std::min(magnitude * 10 + (digit - '0'), BeyondAnyRange);
  return negative ? -magnitude : magnitude;
}

int ErrorRowFor(int fieldRow) {
  const int configured = FieldInputSettings.ErrorRow;
  if (configured >= 1 && configured <= ScreenRows) return configured;
  return fieldRow < ScreenRows ? fieldRow + 1 : fieldRow - 1;
}

// The message centred in a full line on the error row, with a beep; after any key
// the row shows again what it held before.
void ShowFieldError(std::string_view message, int fieldRow) {
  const int row = ErrorRowFor(fieldRow);
  platform::ScreenModel& screen = platform::Screen();
  std::array<platform::Cell, ScreenColumns> under{};
  for (int column = 1; column <= ScreenColumns; ++column) {
    under[static_cast<std::size_t>(column - 1)] = screen.At(column, row);
  }
  std::string line(ScreenColumns, ' ');
  const std::size_t shownLength = std::min(message.size(), line.size());
  line.replace((line.size() - shownLength) / 2, shownLength, message.substr(0, shownLength));
  WriteAt(1, row, FieldInputSettings.ErrorTextColour, FieldInputSettings.ErrorBackColour, line);
  Beep();
  platform::ReadKey();
  for (int column = 1; column <= ScreenColumns; ++column) {
    screen.At(column, row) = under[static_cast<std::size_t>(column - 1)];
  }
}

// The number field behind ReadByteValue and ReadIntValue. `value` is first brought
// into the range (that stays, whatever the user does); it changes again only when
// a number in the range is accepted.
void ReadNumber(int column, int row, int fieldLength, std::string_view prompt, int frameStyle,
                const NumberRange& range, const FieldRule& rule, std::int32_t& value) {
  if (value < range.minimum || value > range.maximum) value = range.minimum;
  CursorKeeper keeper;
  const FieldPlace place = DrawPrompt(column, row, fieldLength, prompt, frameStyle);
  std::string text = value == 0 ? std::string() : text::IntToText(value);
  for (;;) {
    if (!EditField(place, text, rule) || text.empty()) return;
    const std::optional<std::int64_t> number = NumberIn(text);
    if (!number) {
      ShowFieldError("Invalid number - press any key to resume", row);
    } else if (*number < range.minimum || *number > range.maximum) {
      ShowFieldError("Error value must be in the range " + text::IntToText(range.minimum) + " to " +
                         text::IntToText(range.maximum) + " - press any key to resume",
                     row);
    } else {
      value = static_cast<std::int32_t>(*number);
      return;
    }
  }
}

// A maximum of 0 means the largest value; a minimum not below the maximum the smallest.
NumberRange RangeOf(std::int32_t minimum, std::int32_t maximum, std::int32_t smallest,
                    std::int32_t largest) {
  if (maximum == 0) maximum = largest;
  if (minimum >= maximum) minimum = smallest;
  return {minimum, maximum};
}

constexpr FieldRule ByteRule{DigitText, false};
constexpr FieldRule IntRule{SignedDigitText, false};

}  // namespace

void ReadByteValue(int column, int row, int fieldLength, std::string_view prompt, int frameStyle,
                   std::uint8_t& value, std::uint8_t minimum, std::uint8_t maximum) {
  constexpr std::int32_t ByteLargest = 255;
  std::int32_t number = value;
  ReadNumber(column, row, fieldLength, prompt, frameStyle,
             RangeOf(minimum, maximum, 0, ByteLargest), ByteRule, number);
  value = static_cast<std::uint8_t>(number);
}

void ReadIntValue(int column, int row, int fieldLength, std::string_view prompt, int frameStyle,
                  std::int16_t& value, std::int16_t minimum, std::int16_t maximum) {
  constexpr std::int32_t IntSmallest = -32768;
  constexpr std::int32_t IntLargest = 32767;
  std::int32_t number = value;
  ReadNumber(column, row, fieldLength, prompt, frameStyle,
             RangeOf(minimum, maximum, IntSmallest, IntLargest), IntRule, number);
  value = static_cast<std::int16_t>(number);
}

}  // namespace vostrika::screenkit
