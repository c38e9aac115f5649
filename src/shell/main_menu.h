// The main screen and its pull-down menu: the title bar, the background, the status
// line on row 25 and the menu definition with the current extension and block delay.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vostrika::shell {

// Where the next menu opens (in) and what the user chose (out). Main picks count 1..5
// along the bar, sub picks 1..n down a pull-down; main pick 0: the menu was left with Esc.
struct MenuChoiceRecord {
  std::uint8_t MainPick = 0;
  std::uint8_t SubPick = 0;
};
extern MenuChoiceRecord MenuChoice;

inline constexpr int MainMenuEntries = 60;
inline constexpr std::size_t MainMenuTextLength = 30;
extern std::array<std::string, MainMenuEntries> MainMenu;

// Fills MainMenu (texts cut to 30 characters), sets MenuChoice to (1, 0), draws the title
// bar on rows 1..3 and fills rows 4..25 with the background.
void BuildMainMenu();
// The status line, the menu, and the hidden text cursor placed at column 1, row 7.
void RunMainMenu();

// "Bufferstatus: " and the buffer label padded to 12 characters.
std::string StatusLine();

}  // namespace vostrika::shell
