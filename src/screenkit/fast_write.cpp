#include "screenkit/fast_write.h"

#include <algorithm>

#include "platform/terminal/screen_model.h"
#include "screenkit/palette.h"

namespace vostrika::screenkit {

using platform::Attribute;
using platform::Screen;
using platform::ScreenModel;

namespace {

// Calls `cell` for every screen cell of the rectangle, clipped to the screen.
template <typename CellFunction>
void ForEachCell(int column1, int row1, int column2, int row2, CellFunction cell) {
  for (int row = std::max(row1, 1); row <= std::min(row2, platform::ScreenRows); ++row) {
    for (int column = std::max(column1, 1); column <= std::min(column2, platform::ScreenColumns);
         ++column) {
      cell(Screen().At(column, row));
    }
  }
}

template <typename CellFunction>
void ForEachCharacter(int column, int row, std::string_view text, CellFunction cell) {
  if (row < 1 || row > platform::ScreenRows) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int at = column + static_cast<int>(i);
    if (at > platform::ScreenColumns) break;
    if (at >= 1) cell(Screen().At(at, row), static_cast<std::uint8_t>(text[i]));
  }
}

}  // namespace

void WriteAt(int column, int row, int foreground, int background, std::string_view text) {
  const std::uint8_t attribute = Attribute(foreground, background);
  ForEachCharacter(column, row, text, [attribute](platform::Cell& cell, std::uint8_t character) {
    cell = {character, attribute};
  });
}

void WriteCentered(int row, int foreground, int background, std::string_view text) {
  WriteAt(40 - static_cast<int>(text.size() / 2), row, foreground, background, text);
}

void WritePlain(int column, int row, std::string_view text) {
  ForEachCharacter(column, row, text, [](platform::Cell& cell, std::uint8_t character) {
    cell.character = character;
  });
}

void FillRegion(int column1, int row1, int column2, int row2, int foreground, int background,
                std::uint8_t character) {
  const platform::Cell filled{character, Attribute(foreground, background)};
  ForEachCell(column1, row1, column2, row2, [filled](platform::Cell& cell) { cell = filled; });
}

void RecolourRegion(int column1, int row1, int column2, int row2, int foreground, int background) {
  const std::uint8_t attribute = Attribute(foreground, background);
  ForEachCell(column1, row1, column2, row2,
              [attribute](platform::Cell& cell) { cell.attribute = attribute; });
}

void FillBackground(int column1, int row1, int column2, int row2) {
  FillRegion(column1, row1, column2, row2, BackgroundForeground, BackgroundBackground,
             BackgroundCharacter);
}

}  // namespace vostrika::screenkit
