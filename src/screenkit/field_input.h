// Field input: a prompt and an edited field, optionally in a framed box.
// With a frame style other than 0 the box spans (column, row - 1) to
// (column + width, row + 1), width = prompt length + field length + 1, moved left
// when it would pass column 80; the prompt stands one column inside, the field after it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "screenkit/palette.h"

namespace vostrika::screenkit {

struct FieldInputSettingsRecord {
  int BoxFrameColour = White;
  int BoxBackColour = Black;
  int PromptTextColour = White;
  int PromptBackColour = Black;
  int FieldTextColour = Black;
  int FieldBackColour = LightGrey;
  bool ClearOnFirstChar = false;
  int ErrorTextColour = LightRed;
  int ErrorBackColour = Black;
  int ErrorRow = 0;  // 0: the row below the field (above it on the last row)
};
extern FieldInputSettingsRecord FieldInputSettings;

// The key that ended the last field: 13 or 133 accept, 27 Esc, 132 right button.
extern int LastKey;

void ReadText(int column, int row, int fieldLength, std::string_view prompt, int frameStyle,
              std::string& text);
// As ReadText, for a text of up to `capacity` characters that scrolls within the
// field's `fieldLength` columns, the cursor always in view.
void ReadScrollingText(int column, int row, int fieldLength, std::size_t capacity,
                       std::string_view prompt, int frameStyle, std::string& text);
void ReadUpperText(int column, int row, int fieldLength, std::string_view prompt, int frameStyle,
                   std::string& text);
void ReadYesNo(int column, int row, std::string_view prompt, int frameStyle, bool& flag);

}  // namespace vostrika::screenkit
