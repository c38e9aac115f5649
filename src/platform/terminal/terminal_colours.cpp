#include "platform/terminal/terminal_colours.h"

#include <array>

#include "platform/terminal/screen_model.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace vostrika::platform {

namespace {

constexpr int DarkColourMask = 0x07;
constexpr int BrightBit = 0x08;
constexpr int DarkColours = 8;
constexpr int AllColours = 16;

// PC colour number (0..7) -> curses colour number.
constexpr std::array<int, DarkColours> CursesColourOf = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                         COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                         COLOR_YELLOW, COLOR_WHITE};
static_assert(COLOR_BLUE == 4 && COLOR_RED == 1, "curses colour order");

// Without colours, the dark screen backgrounds (black, blue) stay normal video and
// every other background, as used for highlights and fields, is reversed.
constexpr bool IsDarkBackground(int pcColour) {
  return pcColour == 0 || pcColour == 1;
}

int ForegroundCount(ColourDepth depth) {
  return depth == ColourDepth::Sixteen ? AllColours : DarkColours;
}

}  // namespace

ColourDepth DepthFor(int colours, int colourPairs) {
  if (colours >= AllColours && colourPairs >= AllColours * DarkColours) return ColourDepth::Sixteen;
  if (colours >= DarkColours && colourPairs >= DarkColours * DarkColours) return ColourDepth::Eight;
  return ColourDepth::None;
}

CellLook LookOf(std::uint8_t attribute, ColourDepth depth) {
  const int foreground = ForegroundOf(attribute);
  const int background = BackgroundOf(attribute);
  CellLook look;
  look.blink = (background & BrightBit) != 0;
  const int darkBackground = background & DarkColourMask;
  switch (depth) {
    case ColourDepth::None:
      look.bold = (foreground & BrightBit) != 0;
      look.reverse = !IsDarkBackground(darkBackground);
      return look;
    case ColourDepth::Eight:
      look.foreground = CursesColourOf[static_cast<std::size_t>(foreground & DarkColourMask)];
      look.bold = (foreground & BrightBit) != 0;
      break;
    case ColourDepth::Sixteen:
      look.foreground = CursesColourOf[static_cast<std::size_t>(foreground & DarkColourMask)] +
                        (foreground & BrightBit);
      break;
  }
  look.background = CursesColourOf[static_cast<std::size_t>(darkBackground)];
  look.pair = look.background * ForegroundCount(depth) + look.foreground;
  return look;
}

int ColourPairCount(ColourDepth depth) {
  return depth == ColourDepth::None ? 0 : ForegroundCount(depth) * DarkColours;
}

int PairForeground(int pair, ColourDepth depth) {
  return pair % ForegroundCount(depth);
}
int PairBackground(int pair, ColourDepth depth) {
  return pair / ForegroundCount(depth);
}

}  // namespace vostrika::platform
