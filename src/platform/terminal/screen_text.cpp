#include "platform/terminal/screen_text.h"

#include <vector>

namespace vostrika::platform {

namespace {

constexpr std::uint8_t NoBreakSpace = 255;

bool IsBlank(std::uint8_t code) {
  return code == ' ' || code == 0 || code == NoBreakSpace;
}

// The row's codes up to its last visible one.
std::string TrimmedRow(const ScreenModel& screen, int row) {
  int length = ScreenColumns;
  while (length > 0 && IsBlank(screen.At(length, row).character)) --length;
  return screen.TextAt(1, row, length);
}

}  // namespace

std::string ScreenAsText(const ScreenModel& screen, GlyphSet glyphs) {
  std::vector<std::string> rows;
  for (int row = 1; row <= ScreenRows; ++row) rows.push_back(TrimmedRow(screen, row));
  std::size_t first = 0;
  while (first < rows.size() && rows[first].empty()) ++first;
  std::size_t end = rows.size();
  while (end > first && rows[end - 1].empty()) --end;
  std::string text;
  for (std::size_t row = first; row < end; ++row) {
    text += Cp437TextToTerminal(rows[row], glyphs);
    text += '\n';
  }
  return text;
}

}  // namespace vostrika::platform
