#include "screenkit/field_editor.h"

#include <algorithm>
#include <utility>

#include "platform/terminal/input.h"
#include "platform/terminal/renderer.h"
#include "screenkit/fast_write.h"
#include "screenkit/field_input.h"
#include "screenkit/keyboard.h"
#include "screenkit/strings.h"
#include "screenkit/window.h"

namespace vostrika::screenkit {

namespace {

namespace keys = platform::keys;
using platform::ScreenColumns;

constexpr char FieldPadCharacter = static_cast<char>(250);
constexpr int RefusedToneHz = 500;
constexpr int RefusedToneMs = 50;

bool IsPrintable(int key) {
  return keys::IsTypedCharacter(key);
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

}  // namespace vostrika::screenkit
