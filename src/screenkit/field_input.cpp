#include "screenkit/field_input.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "platform/terminal/input.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/fast_write.h"
#include "screenkit/keyboard.h"
#include "screenkit/strings.h"
#include "screenkit/window.h"

namespace vostrika::screenkit {

FieldInputSettingsRecord FieldInputSettings;
int LastKey = 0;

namespace {

namespace keys = platform::keys;
using platform::ScreenColumns;
using platform::ScreenRows;

constexpr char FieldPadCharacter = static_cast<char>(250);
constexpr int RefusedToneHz = 500;
constexpr int RefusedToneMs = 50;
// Key codes from here on are extended keys and mouse reports, never characters.
constexpr int FirstExtendedKey = 128;
// Larger than any limit a number field can have, so a long run of digits is simply
// out of range instead of wrapping around.
constexpr std::int64_t BeyondAnyRange = 1'000'000;

// Where a field stands once its prompt (and box) are on the screen.
struct FieldPlace {
  int column = 1;
  int row = 1;
  int length = 1;
};

// What a field takes: the whole text after a change must pass the rule.
struct FieldRule {
  bool (*takes)(std::string_view text) = nullptr;
  bool upperCase = false;
};

struct NumberRange {
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
};

bool IsAcceptKey(int key) {
  return key == keys::Enter || key == keys::LeftButton;
}
bool IsCancelKey(int key) {
  return key == keys::Escape || key == keys::RightButton;
}
bool IsPrintable(int key) {
  return keys::IsTypedCharacter(key);
}
bool IsDigit(char character) {
  return character >= '0' && character <= '9';
}
bool IsSign(char character) {
  return character == '+' || character == '-';
}

// A text field takes every character typed (only printable ones reach the rule). What
// it held before is not judged again: a directory with letters beyond ASCII in its
// name stays editable.
bool AnyText(std::string_view) {
  return true;
}

bool DigitText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsDigit);
}

bool SignedDigitText(std::string_view text) {
  if (!text.empty() && IsSign(text.front())) text.remove_prefix(1);
  return DigitText(text);
}

// The field input's own cursor is shown only while a field is edited; whatever the
// caller had (usually a hidden cursor) comes back at the end, also when unwinding.
struct CursorKeeper {
  CursorKeeper()
      : column(platform::Screen().cursorColumn),
        row(platform::Screen().cursorRow),
        shape(platform::Screen().cursorShape) {}
  ~CursorKeeper() {
    platform::ScreenModel& screen = platform::Screen();
    screen.cursorColumn = column;
    screen.cursorRow = row;
    screen.cursorShape = shape;
  }
  CursorKeeper(const CursorKeeper&) = delete;
  CursorKeeper& operator=(const CursorKeeper&) = delete;

  int column;
  int row;
  platform::CursorShape shape;
};

FieldPlace DrawPrompt(int column, int row, int fieldLength, std::string_view prompt,
                      int frameStyle) {
  const FieldInputSettingsRecord& settings = FieldInputSettings;
  const int promptLength = static_cast<int>(prompt.size());
  const int length = std::max(fieldLength, 1);
  if (frameStyle != 0) {
    const int width = promptLength + length + 1;
    column = std::max(1, std::min(column, ScreenColumns - width));
    DrawBox(column, row - 1, column + width, row + 1, settings.BoxFrameColour,
            settings.BoxBackColour, frameStyle);
    ++column;
  } else {
    // Without a box the field still has to stay on the screen to be seen.
    column = std::max(1, std::min(column, ScreenColumns + 1 - (promptLength + length)));
  }
  WriteAt(column, row, settings.PromptTextColour, settings.PromptBackColour, prompt);
  return {column + promptLength, row, length};
}

void ShowField(const FieldPlace& place, std::string_view text, std::size_t cursor) {
  std::string shown(text);
  shown.resize(static_cast<std::size_t>(place.length), FieldPadCharacter);
  WriteAt(place.column, place.row, FieldInputSettings.FieldTextColour,
          FieldInputSettings.FieldBackColour, shown);
  platform::ScreenModel& screen = platform::Screen();
  const int offset = std::min(static_cast<int>(cursor), place.length - 1);
  screen.cursorColumn = std::min(place.column + offset, ScreenColumns);
  screen.cursorRow = place.row;
  CursorOn();
}

void RefuseCharacter() {
  platform::Tone(RefusedToneHz, RefusedToneMs);
}

// Overwrites or inserts at the cursor; refused when the field is full or the result
// is not something the field takes.
void TypeCharacter(char character, const FieldPlace& place, const FieldRule& rule, bool insertMode,
                   std::string& text, std::size_t& cursor) {
  std::string changed = text;
  if (insertMode || cursor == changed.size()) {
    changed.insert(cursor, 1, character);
  } else {
    changed[cursor] = character;
  }
  if (rule.upperCase) changed = UpperCase(changed);
  if (static_cast<int>(changed.size()) > place.length || !rule.takes(changed)) {
    RefuseCharacter();
    return;
  }
  text = std::move(changed);
  ++cursor;
}

void EditWithKey(int key, bool& insertMode, std::string& text, std::size_t& cursor) {
  switch (key) {
    case keys::Backspace:
      if (cursor > 0) text.erase(--cursor, 1);
      break;
    case keys::Delete:
      if (cursor < text.size()) text.erase(cursor, 1);
      break;
    case keys::Home:
      cursor = 0;
      break;
    case keys::End:
      cursor = text.size();
      break;
    case keys::Left:
      if (cursor > 0) --cursor;
      break;
    case keys::Right:
      if (cursor < text.size()) ++cursor;
      break;
    case keys::Insert:
      insertMode = !insertMode;
      break;
    default:
      // Other control characters are characters no field takes; other extended keys
      // and mouse movement mean nothing here.
      if (key < FirstExtendedKey) RefuseCharacter();
      break;
  }
}

// Edits `text` in the field until a key ends it. True when accepted: `text` then
// holds the edited text; after Esc it is left as it was. Sets LastKey.
bool EditField(const FieldPlace& place, std::string& text, const FieldRule& rule) {
  std::string edited = text.substr(0, static_cast<std::size_t>(place.length));
  std::size_t cursor = edited.size();
  bool insertMode = false;
  bool firstKey = true;
  for (;;) {
    ShowField(place, edited, cursor);
    const int key = platform::ReadKey();
    const bool wasFirstKey = std::exchange(firstKey, false);
    if (IsAcceptKey(key)) {
      LastKey = key;
      text = std::move(edited);
      return true;
    }
    if (IsCancelKey(key)) {
      LastKey = key;
      return false;
    }
    if (IsPrintable(key)) {
      const char character = static_cast<char>(key);
      if (wasFirstKey && FieldInputSettings.ClearOnFirstChar &&
          rule.takes(std::string_view(&character, 1))) {
        edited.clear();
        cursor = 0;
      }
      TypeCharacter(character, place, rule, insertMode, edited, cursor);
    } else {
      EditWithKey(key, insertMode, edited, cursor);
    }
  }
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
  std::string text = value == 0 ? std::string() : IntToText(value);
  for (;;) {
    if (!EditField(place, text, rule) || text.empty()) return;
    const std::optional<std::int64_t> number = NumberIn(text);
    if (!number) {
      ShowFieldError("Invalid number - press any key to resume", row);
    } else if (*number < range.minimum || *number > range.maximum) {
      ShowFieldError("Error value must be in the range " + IntToText(range.minimum) + " to " +
                         IntToText(range.maximum) + " - press any key to resume",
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

constexpr FieldRule TextRule{AnyText, false};
constexpr FieldRule UpperTextRule{AnyText, true};
constexpr FieldRule ByteRule{DigitText, false};
constexpr FieldRule IntRule{SignedDigitText, false};

}  // namespace

void ReadText(int column, int row, int fieldLength, std::string_view prompt, int frameStyle,
              std::string& text) {
  CursorKeeper keeper;
  const FieldPlace place = DrawPrompt(column, row, fieldLength, prompt, frameStyle);
  EditField(place, text, TextRule);
}

void ReadUpperText(int column, int row, int fieldLength, std::string_view prompt, int frameStyle,
                   std::string& text) {
  // The variable itself is upper-cased, even when the field is then left with Esc.
  text = UpperCase(text);
  CursorKeeper keeper;
  const FieldPlace place = DrawPrompt(column, row, fieldLength, prompt, frameStyle);
  EditField(place, text, UpperTextRule);
}

void ReadYesNo(int column, int row, std::string_view prompt, int frameStyle, bool& flag) {
  CursorKeeper keeper;
  const FieldPlace place = DrawPrompt(column, row, 1, prompt, frameStyle);
  for (;;) {
    ShowField(place, flag ? "Y" : "N", 0);
    const int key = platform::ReadKey();
    if (IsAcceptKey(key) || IsCancelKey(key)) {
      LastKey = key;
      return;
    }
    if (key == 'Y' || key == 'y' || key == 'N' || key == 'n') {
      flag = key == 'Y' || key == 'y';
      ShowField(place, flag ? "Y" : "N", 0);
      LastKey = key;
      return;
    }
    if (key < FirstExtendedKey) RefuseCharacter();
  }
}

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
