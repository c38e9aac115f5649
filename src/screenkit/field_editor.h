// The editing behind every field of field_input.h and number_field.h: the prompt (and
// box) drawn, the field shown with its cursor, and keys taken until one ends the field.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/terminal/screen_model.h"

namespace vostrika::screenkit {

// Key codes from here on are extended keys and mouse reports, never characters.
inline constexpr int FirstExtendedKey = 128;

// Where a field stands once its prompt (and box) are on the screen, and how long its
// text may grow: beyond the field's length, the text scrolls within the field.
struct FieldPlace {
  int column = 1;
  int row = 1;
  int length = 1;
  std::size_t capacity = 0;  // 0: as many characters as the field shows
};

// What a field takes: the whole text after a change must pass the rule.
struct FieldRule {
  bool (*takes)(std::string_view text) = nullptr;
  bool upperCase = false;
};

bool IsAcceptKey(int key);
bool IsCancelKey(int key);

// The field input's own cursor is shown only while a field is edited; whatever the
// caller had (usually a hidden cursor) comes back at the end, also when unwinding.
struct CursorKeeper {
  CursorKeeper();
  ~CursorKeeper();
  CursorKeeper(const CursorKeeper&) = delete;
  CursorKeeper& operator=(const CursorKeeper&) = delete;

  int column;
  int row;
  platform::CursorShape shape;
};

// Draws the prompt (and the box when frameStyle is not 0); where the field stands.
FieldPlace DrawPrompt(int column, int row, int fieldLength, std::string_view prompt,
                      int frameStyle);
// The text from its character `firstShown` on, padded to the field's length, the cursor
// at `cursor`.
void ShowField(const FieldPlace& place, std::string_view text, std::size_t cursor,
               std::size_t firstShown = 0);

// The tone of keys a field does not take: once for a run of them typed ahead (a paste
// of a long text into a short field), and without a wait, so that the run costs nothing
// and the next key the field can use is taken at once.
struct RefusalBell {
  bool inRun = false;
  // Before a key is read: with no key waiting, a run of refused keys has ended (a key
  // typed later rings again).
  void BeforeKey();
  void Refused();
  void Taken() { inRun = false; }
};
// Edits `text` in the field until a key ends it. True when accepted: `text` then
// holds the edited text; after Esc it is left as it was. Sets LastKey.
bool EditField(const FieldPlace& place, std::string& text, const FieldRule& rule);

}  // namespace vostrika::screenkit
