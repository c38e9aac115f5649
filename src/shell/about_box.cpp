/*
 * Draws the about box over a saved copy of the screen, then puts back just the cells it covered.
 * The save has to come before GrowBox, and the slot is given up last because the restore reads
 * from it.
 */
#include "shell/about_box.h"

#include <string>
#include <string_view>

#include "platform/dos/memory.h"
#include "screenkit/fast_write.h"
#include "screenkit/keyboard.h"
#include "screenkit/palette.h"
#include "screenkit/window.h"

namespace vostrika::shell {

namespace {

constexpr std::string_view ProductLine = " VOSTRIKA librarian, Lindqvale Soft";
constexpr std::string_view VersionLine = " MIDI <-- Beta 18-04-91 --> MS-DOS ";
constexpr std::string_view NoticeLine = " Free to share with musicians; never sold ";
constexpr std::string_view ContactLine = " Reports to Lindqvale Studio, Postbox 91  ";
// The sizes go with the fixed columns used below: 35 characters from column 23 end at 57, and 42
// from column 19 end at 60.
static_assert(ProductLine.size() == 35);
static_assert(NoticeLine.size() == 42 && ContactLine.size() == 42);

constexpr int AboutSlot = 1;
// The interior runs from column 16 to 64, 49 cells; the memory line has 35 fixed characters, which
// leaves 14 for the digits.
constexpr int Left = 15, Top = 10, Right = 65, Bottom = 16;
constexpr int ShownMs = 5000;

}  // namespace

void ShowAboutBox() {
  screenkit::SaveScreen(AboutSlot);
  screenkit::GrowBox(Left, Top, Right, Bottom, screenkit::LightGrey, screenkit::Red,
                     screenkit::DoubleFrame);
  screenkit::WriteAt(23, 11, screenkit::White, screenkit::Blue, ProductLine);
  screenkit::WriteCentered(12, screenkit::White, screenkit::Red, VersionLine);
  screenkit::WriteAt(19, 13, screenkit::White, screenkit::Red, NoticeLine);
  screenkit::WriteAt(19, 14, screenkit::White, screenkit::Red, ContactLine);
  // The figure can pass 32 bits here; up to 14 digits the line still fits the box.
  screenkit::WriteCentered(
      15, 15, 4,
      " Still got " + std::to_string(platform::LargestFreeBlock()) + " bytes left to play with");
  screenkit::WaitOrKey(ShownMs);
  screenkit::RestoreScreenPart(AboutSlot, Left, Top, Right, Bottom, Left, Top);
  screenkit::DisposeScreen(AboutSlot);
}

}  // namespace vostrika::shell
