// The start-up query of the video mode. Nothing reads its result; it is kept for the
// run as the program has always kept it.
#pragma once

#include <cstdint>

namespace vostrika::devices {

inline constexpr std::uint16_t MonochromeScreenSegment = 0xB000;
inline constexpr std::uint16_t ColourScreenSegment = 0xB800;

struct DisplayRecord {
  bool Monochrome = false;
  std::uint16_t ScreenSegment = ColourScreenSegment;
};

extern DisplayRecord Display;

// Mode 7: monochrome at B000h; any other mode: colour at B800h.
void ProbeDisplay();

}  // namespace vostrika::devices
