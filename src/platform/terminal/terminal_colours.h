// How a text attribute (background x 16 + foreground, the PC's colour numbers) is
// drawn on a terminal with 16, 8 or no colours. A background of 8..15 is drawn as
// blinking on the dark colour (background & 7), as a colour text display with
// blinking enabled shows it. Colours here are curses colour numbers, whose order
// differs from the PC's: curses 1 is red and 4 blue, the PC's 1 is blue and 4 red.
#pragma once

#include <cstdint>

namespace vostrika::platform {

enum class ColourDepth : std::uint8_t {
  None,     // monochrome: light backgrounds as reverse video
  Eight,    // bright foregrounds as bold
  Sixteen,  // bright foregrounds as colours 8..15
};

// The depth a terminal with this many colours and colour pairs can show.
ColourDepth DepthFor(int colours, int colourPairs);

struct CellLook {
  int foreground = 0;  // curses colour number
  int background = 0;  // curses colour number, 0..7
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  int pair = 0;  // the colour pair that holds foreground on background
};

CellLook LookOf(std::uint8_t attribute, ColourDepth depth);

// The colour pairs a depth uses: 0..count-1, pair 0 being black on black.
int ColourPairCount(ColourDepth depth);
// Foreground and background of pair `pair`, as LookOf numbers them.
int PairForeground(int pair, ColourDepth depth);
int PairBackground(int pair, ColourDepth depth);

}  // namespace vostrika::platform
