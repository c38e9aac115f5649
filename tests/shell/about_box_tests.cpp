/*
 * Runs ShowAboutBox against a simulated clock, keyboard and screen and checks both ways it can
 * end, by time and by key. Either way the screen must be the one from before the call. What the
 * box shows can therefore be checked only on the copy recorded when the key is taken.
 */
#include <gtest/gtest.h>

#include "platform/dos/memory.h"
#include "platform/terminal/input.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/fast_write.h"
#include "screenkit/window.h"
#include "shell/about_box.h"
#include "support/screen_at_each_key.h"
#include "support/test_host.h"

namespace vostrika::shell {
namespace {

using platform::Attribute;
using platform::Milliseconds;
using testing::TestHost;

// No key is queued, so time alone ends the box. The bounds leave room for a wait made of steps
// that does not add up to exactly 5000 ms.
TEST(AboutBox, StaysAboutFiveSecondsAndLeavesTheScreenAsItWas) {
  TestHost host;
  screenkit::FillBackground(1, 1, 80, 25);
  const platform::ScreenModel before = platform::Screen();
  ShowAboutBox();
  EXPECT_GE(host.ElapsedMs(), 4800);
  EXPECT_LE(host.ElapsedMs(), 5500);
  EXPECT_EQ(platform::Screen(), before);
  // Screen slot 1 has to be free again after the box closes.
  EXPECT_FALSE(screenkit::ScreenSlotInUse(1));
}

TEST(AboutBox, AKeyClosesItEarlyAndIsConsumed) {
  TestHost host;
  // Fixes the amount of free memory, so that the memory line can be compared as exact text.
  platform::SetLargestFreeBlockForTesting(123456);
  screenkit::FillBackground(1, 1, 80, 25);
  const platform::ScreenModel before = platform::Screen();
  host.input.Key('x', Milliseconds(1000));
  testing::ScreenAtEachKey screens(host.input);
  ShowAboutBox();
  EXPECT_GE(host.ElapsedMs(), 1000);
  EXPECT_LE(host.ElapsedMs(), 1100);
  // A key left waiting would be read by whatever asks for input next.
  EXPECT_FALSE(platform::KeyPressed());
  EXPECT_EQ(platform::Screen(), before);

  ASSERT_EQ(screens.screens.size(), 1u);
  const platform::ScreenModel& shown = screens.screens[0];
  // The double frame over columns 15..65, rows 10..16, light grey on red.
  EXPECT_EQ(shown.At(15, 10).character, 201);
  EXPECT_EQ(shown.At(65, 16).character, 188);
  EXPECT_EQ(shown.At(15, 10).attribute, Attribute(7, 4));
  EXPECT_EQ(shown.At(14, 10), before.At(14, 10));
  EXPECT_EQ(shown.At(66, 16), before.At(66, 16));
  // The product line in white on blue; the others white on red.
  const std::string product = shown.TextAt(23, 11, 35);
  // The line covers 35 columns, 23 to 57, and the blue is checked at both ends.
  EXPECT_NE(product.find("VOSTRIKA"), std::string::npos) << product;
  EXPECT_EQ(shown.At(23, 11).attribute, Attribute(15, 1));
  EXPECT_EQ(shown.At(57, 11).attribute, Attribute(15, 1));
  EXPECT_EQ(shown.TextAt(23, 12, 35), " MIDI <-- Beta 18-04-91 --> MS-DOS ");
  EXPECT_EQ(shown.At(23, 12).attribute, Attribute(15, 4));
  // The notice lines: 42 characters from column 19 in white, inside the box's grey.
  for (int row : {13, 14}) {
    EXPECT_EQ(shown.At(18, row).attribute, Attribute(7, 4)) << row;
    EXPECT_EQ(shown.At(19, row).attribute, Attribute(15, 4)) << row;
    EXPECT_EQ(shown.At(60, row).attribute, Attribute(15, 4)) << row;
    EXPECT_EQ(shown.At(61, row).attribute, Attribute(7, 4)) << row;
  }
  // These 41 characters are centred like other text: 40 - 20 puts them at columns 20 to 60.
  const std::string memory = " Still got 123456 bytes left to play with";
  EXPECT_EQ(
      shown.TextAt(40 - static_cast<int>(memory.size() / 2), 15, static_cast<int>(memory.size())),
      memory);
}

}  // namespace
}  // namespace vostrika::shell
