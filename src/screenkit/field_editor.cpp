#include "screenkit/field_editor.h"

#include <algorithm>
#include <utility>

#include "platform/terminal/input.h"
#include "platform/terminal/renderer.h"
#include "screenkit/fast_write.h"
#include "screenkit/field_input.h"
#include "screenkit/window.h"
#include "text/strings.h"

namespace vostrika::screenkit {

namespace {

namespace keys = platform::keys;
using platform::ScreenColumns;

constexpr char FieldPadCharacter = static_cast<char>(250);

bool IsPrintable(int key) {
  return keys::IsTypedCharacter(key);
}

std::size_t CapacityOf(const FieldPlace& place) {
  return place.capacity > 0 ? place.capacity : static_cast<std::size_t>(place.length);
}

// Overwrites or inserts at the cursor; false (refused) when the text is as long as it
// may be or the result is not something the field takes.
bool TypeCharacter(char character, const FieldPlace& place, const FieldRule& rule, bool insertMode,
                   std::string& text, std::size_t& cursor) {
  std::string changed = text;
  if (insertMode || cursor == changed.size()) {
    changed.insert(cursor, 1, character);
  } else {
    changed[cursor] = character;
  }
  if (rule.upperCase) changed = text::UpperCase(changed);
  if (changed.size() > CapacityOf(place) || !rule.takes(changed)) return false;
  text = std::move(changed);
  ++cursor;
  return true;
}

// The first character shown, so that the cursor stands in the field: it moves only as
// far as it must, and no cell stays empty while text is hidden before it.
std::size_t FirstShown(const FieldPlace& place, std::size_t textSize, std::size_t cursor,
                       std::size_t firstShown) {
  const auto length = static_cast<std::size_t>(place.length);
  if (CapacityOf(place) <= length) return 0;  // the text always fits
  firstShown = std::min(firstShown, cursor);
  if (cursor - firstShown >= length) firstShown = cursor - length + 1;
  return std::min(firstShown, textSize + 1 > length ? textSize + 1 - length : 0);
}

// False (refused) for a control character; other extended keys and mouse movement
// mean nothing here and are no refusal.
bool EditWithKey(int key, bool& insertMode, std::string& text, std::size_t& cursor) {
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
      // Other control characters are characters no field takes.
      return key >= FirstExtendedKey;
  }
  return true;
}

}  // namespace

bool IsAcceptKey(int key) {
  return key == keys::Enter || key == keys::LeftButton;
}
bool IsCancelKey(int key) {
  return key == keys::Escape || key == keys::RightButton;
}

CursorKeeper::CursorKeeper()
    : column(platform::Screen().cursorColumn),
      row(platform::Screen().cursorRow),
      shape(platform::Screen().cursorShape) {}

CursorKeeper::~CursorKeeper() {
  platform::ScreenModel& screen = platform::Screen();
  screen.cursorColumn = column;
  screen.cursorRow = row;
  screen.cursorShape = shape;
}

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

void ShowField(const FieldPlace& place, std::string_view text, std::size_t cursor,
               std::size_t firstShown) {
  std::string shown(text.substr(std::min(firstShown, text.size())));
  shown.resize(static_cast<std::size_t>(place.length), FieldPadCharacter);
  WriteAt(place.column, place.row, FieldInputSettings.FieldTextColour,
          FieldInputSettings.FieldBackColour, shown);
  platform::ScreenModel& screen = platform::Screen();
  const int offset =
      std::min(static_cast<int>(cursor - std::min(firstShown, cursor)), place.length - 1);
  screen.cursorColumn = std::min(place.column + offset, ScreenColumns);
  screen.cursorRow = place.row;
  CursorOn();
}

void RefusalBell::BeforeKey() {
  if (inRun && !platform::KeyPressed()) inRun = false;
}

void RefusalBell::Refused() {
  if (!inRun) platform::Bell();
  inRun = true;
}

bool EditField(const FieldPlace& place, std::string& text, const FieldRule& rule) {
  std::string edited = text.substr(0, CapacityOf(place));
  std::size_t cursor = edited.size();
  std::size_t firstShown = 0;
  bool insertMode = false;
  bool firstKey = true;
  RefusalBell bell;
  for (;;) {
    firstShown = FirstShown(place, edited.size(), cursor, firstShown);
    ShowField(place, edited, cursor, firstShown);
    bell.BeforeKey();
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
    bool taken = true;
    if (IsPrintable(key)) {
      const char character = static_cast<char>(key);
      if (wasFirstKey && FieldInputSettings.ClearOnFirstChar &&
          rule.takes(std::string_view(&character, 1))) {
        edited.clear();
        cursor = 0;
      }
      taken = TypeCharacter(character, place, rule, insertMode, edited, cursor);
    } else {
      taken = EditWithKey(key, insertMode, edited, cursor);
    }
    if (taken) {
      bell.Taken();
    } else {
      bell.Refused();
    }
  }
}

}  // namespace vostrika::screenkit
