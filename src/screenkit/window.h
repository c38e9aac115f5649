// Boxes, saved screens, the cursor and the message box. Frame styles and colours are
// those of screenkit/palette.h.
#pragma once

#include <string_view>

namespace vostrika::screenkit {

// Frame on the outer cells, interior cleared to blanks, all in the colours.
void DrawBox(int column1, int row1, int column2, int row2, int foreground, int background,
             int frameStyle);
// Ever larger boxes from the centre outward, a short pause between steps, ending
// with the full DrawBox.
void GrowBox(int column1, int row1, int column2, int row2, int foreground, int background,
             int frameStyle);

inline constexpr int ScreenSlots = 10;
// Slots 1..10: the whole screen with the cursor position and shape.
void SaveScreen(int slot);
void RestoreScreen(int slot);
// Copies that rectangle of the slot to the screen with its top left at (column, row).
void RestoreScreenPart(int slot, int column1, int row1, int column2, int row2, int column, int row);
void DisposeScreen(int slot);
bool ScreenSlotInUse(int slot);
void ResetScreenSlotsForTesting();

void CursorOn();
void CursorOff();

// A box from (column, row) to (column + length + 1, row + 2) with the text at
// (column + 1, row + 1); waits for any key (discarded, LastKey unchanged), then
// restores the screen under the box.
void MessageBox(int column, int row, int foreground, int background, int frameStyle,
                std::string_view text);
// MessageBox with the box centred across the screen.
void CenteredMessageBox(int row, int foreground, int background, int frameStyle,
                        std::string_view text);

}  // namespace vostrika::screenkit
