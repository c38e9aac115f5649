// The 80x25 text screen as a value: what the PC's colour text display held.
// Every toolkit operation writes here; a renderer copies it to the terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vostrika::platform {

inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenRows = 25;

// One character cell: a code page 437 character and a text attribute
// (background x 16 + foreground).
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape : std::uint8_t { Hidden, Underline };

constexpr std::uint8_t Attribute(int foreground, int background) {
  return static_cast<std::uint8_t>(((background & 0x0F) << 4) | (foreground & 0x0F));
}
constexpr int ForegroundOf(std::uint8_t attribute) {
  return attribute & 0x0F;
}
constexpr int BackgroundOf(std::uint8_t attribute) {
  return attribute >> 4;
}

// Columns and rows count from 1, as everywhere in the system.
struct ScreenModel {
  std::array<Cell, ScreenColumns * ScreenRows> cells{};
  int cursorColumn = 1;
  int cursorRow = 1;
  CursorShape cursorShape = CursorShape::Underline;

  static constexpr bool Contains(int column, int row) {
    return column >= 1 && column <= ScreenColumns && row >= 1 && row <= ScreenRows;
  }
  Cell& At(int column, int row) { return cells[Index(column, row)]; }
  const Cell& At(int column, int row) const { return cells[Index(column, row)]; }

  // The characters of one row (code page 437 bytes), for tests and diagnostics.
  std::string RowText(int row) const;
  // Characters of `length` cells from (column, row).
  std::string TextAt(int column, int row, int length) const;

  friend bool operator==(const ScreenModel&, const ScreenModel&) = default;

 private:
  static constexpr std::size_t Index(int column, int row) {
    return static_cast<std::size_t>((row - 1) * ScreenColumns + (column - 1));
  }
};

// The one visible screen of the program.
ScreenModel& Screen();

}  // namespace vostrika::platform
