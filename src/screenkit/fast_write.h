// Direct writes into the text screen. Columns 1..80, rows 1..25; colours are the 16
// text-mode colour numbers. Nothing wraps: text past column 80 is dropped.
#pragma once

#include <cstdint>
#include <string_view>

namespace vostrika::screenkit {

void WriteAt(int column, int row, int foreground, int background, std::string_view text);
// From column 40 - (length div 2).
void WriteCentered(int row, int foreground, int background, std::string_view text);
// Keeps the colours already on the screen.
void WritePlain(int column, int row, std::string_view text);
void FillRegion(int column1, int row1, int column2, int row2, int foreground, int background,
                std::uint8_t character);
void RecolourRegion(int column1, int row1, int column2, int row2, int foreground, int background);
// Fills the rectangle with the screen background (how every box and hint is removed).
void FillBackground(int column1, int row1, int column2, int row2);

}  // namespace vostrika::screenkit
