// The text-mode palette: the 16 colour numbers of a PC text display (a cell's attribute
// is background x 16 + foreground), the frame styles of DrawBox and the colour roles that
// several parts of the toolkit share. Every colour and frame the program draws is named
// here; the numbers are the display's own.
#pragma once

#include <cstdint>

namespace vostrika::screenkit {

inline constexpr int Black = 0;
inline constexpr int Blue = 1;
inline constexpr int Green = 2;
inline constexpr int Cyan = 3;
inline constexpr int Red = 4;
inline constexpr int Magenta = 5;
inline constexpr int Brown = 6;
inline constexpr int LightGrey = 7;
inline constexpr int DarkGrey = 8;
inline constexpr int LightBlue = 9;
inline constexpr int LightGreen = 10;
inline constexpr int LightCyan = 11;
inline constexpr int LightRed = 12;
inline constexpr int LightMagenta = 13;
inline constexpr int Yellow = 14;
inline constexpr int White = 15;

// Frame styles; any other number n draws the whole frame with character n.
inline constexpr int NoFrame = 0;
inline constexpr int SingleFrame = 1;
inline constexpr int DoubleFrame = 2;
// Single horizontal lines with double vertical ones.
inline constexpr int DoubleSidesFrame = 3;
// Double horizontal lines with single vertical ones.
inline constexpr int DoubleTopAndBottomFrame = 4;

// The screen background, which every removed box or hint leaves behind: character 177
// (medium shade) in white on blue.
inline constexpr std::uint8_t BackgroundCharacter = 177;
inline constexpr int BackgroundForeground = White;
inline constexpr int BackgroundBackground = Blue;

// The pick boxes (menu bar and drop-downs, pick list, file picker).
inline constexpr int PickFrameColour = Cyan;
inline constexpr int PickBackColour = Blue;
inline constexpr int PickTextColour = Yellow;
inline constexpr int PickLetterColour = LightCyan;
inline constexpr int PickCurrentBackColour = Red;

}  // namespace vostrika::screenkit
