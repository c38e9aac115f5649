// The toolkit's drawing and waiting primitives: frame styles, centred text, saved
// screens, the message box and the timed wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/input.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/fast_write.h"
#include "screenkit/keyboard.h"
#include "screenkit/window.h"
#include "support/screen_at_each_key.h"
#include "support/test_host.h"

namespace vostrika::screenkit {
namespace {

using platform::Attribute;
using platform::Milliseconds;
using testing::ScreenAtEachKey;
using testing::TestHost;

// Styles 0 to 4 select a fixed set of six characters. In the two cases outside that range the
// style value is itself the character drawn, so '*' gives a frame of stars and 177 a frame of
// character 177.
struct FrameCase {
  int style;
  std::uint8_t topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};

TEST(DrawBox, FrameStylesOnTheOuterCellsAndABlankInterior) {
  const FrameCase cases[] = {
      {0, ' ', ' ', ' ', ' ', ' ', ' '},   {1, 218, 196, 191, 179, 192, 217},
      {2, 201, 205, 187, 186, 200, 188},   {3, 214, 196, 183, 186, 211, 189},
      {4, 213, 205, 184, 179, 212, 190},   {'*', '*', '*', '*', '*', '*', '*'},
      {177, 177, 177, 177, 177, 177, 177},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.style);
    TestHost host;
    // The 'x' fill makes both halves of the check meaningful: blanks found inside must come from
    // DrawBox, and an 'x' just outside shows that it stopped at its edges.
    FillRegion(1, 1, 80, 25, 7, 0, 'x');
    DrawBox(10, 5, 20, 9, 14, 2, c.style);
    const auto at = [](int column, int row) {
      return platform::Screen().At(column, row).character;
    };
    EXPECT_EQ(at(10, 5), c.topLeft);
    EXPECT_EQ(at(15, 5), c.horizontal);
    EXPECT_EQ(at(15, 9), c.horizontal);
    EXPECT_EQ(at(20, 5), c.topRight);
    EXPECT_EQ(at(10, 7), c.vertical);
    EXPECT_EQ(at(20, 7), c.vertical);
    EXPECT_EQ(at(10, 9), c.bottomLeft);
    EXPECT_EQ(at(20, 9), c.bottomRight);
    // The colour covers frame and interior alike: columns 10 to 20 by rows 5 to 9, 55 cells.
    for (int row = 5; row <= 9; ++row) {
      for (int column = 10; column <= 20; ++column) {
        EXPECT_EQ(host.AttributeAt(column, row), Attribute(14, 2)) << column << "," << row;
      }
    }
    // The interior is one cell smaller on each side, so its rows run from column 11 to 19, nine
    // characters.
    EXPECT_EQ(host.Text(11, 6, 9), std::string(9, ' '));
    EXPECT_EQ(host.Text(11, 8, 9), std::string(9, ' '));
    EXPECT_EQ(at(9, 7), 'x');
    EXPECT_EQ(at(21, 7), 'x');
    EXPECT_EQ(at(15, 4), 'x');
    EXPECT_EQ(at(15, 10), 'x');
  }
}

// The half is an integer division: 35 characters give 40 - 17 = 23, 72 give 40 - 36 = 4, and a
// single character stays at 40.
TEST(WriteCentered, StartsAtColumn40MinusHalfTheLength) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"x", 40}, {"xy", 39}, {"xyz", 39}, {std::string(35, 'a'), 23}, {std::string(72, 'b'), 4}};
  for (const auto& [text, column] : cases) {
    SCOPED_TRACE(text.size());
    TestHost host;
    WriteCentered(12, 15, 4, text);
    EXPECT_EQ(host.Text(column, 12, static_cast<int>(text.size())), text);
    EXPECT_EQ(host.AttributeAt(column, 12), Attribute(15, 4));
    EXPECT_EQ(host.Text(column - 1, 12, 1), " ");
  }
}

TEST(SavedScreens, RestorePartCopiesOneRectangleToWhereItIsAsked) {
  TestHost host;
  for (int row = 1; row <= platform::ScreenRows; ++row) {
    // Row 1 is filled with A, row 2 with B and so on, so a letter found later tells which saved
    // row it came from.
    WriteAt(1, row, 15, 1, std::string(80, static_cast<char>('A' + row - 1)));
  }
  platform::Screen().cursorColumn = 7;
  platform::Screen().cursorRow = 3;
  CursorOff();
  SaveScreen(3);
  const platform::ScreenModel saved = platform::Screen();
  EXPECT_TRUE(ScreenSlotInUse(3));

  // Cells, cursor column and cursor shape are all changed after the save; otherwise the comparison
  // after RestoreScreen would pass without anything being restored.
  FillRegion(1, 1, 80, 25, 7, 0, '.');
  platform::Screen().cursorColumn = 1;
  CursorOn();
  // Slot, then the source's left, top, right and bottom, then the target's column and row. Columns
  // 10..12 of rows 5..6 land on columns 30..32 of rows 20..21.
  RestoreScreenPart(3, 10, 5, 12, 6, 30, 20);
  EXPECT_EQ(host.Text(30, 20, 3), "EEE");
  EXPECT_EQ(host.Text(30, 21, 3), "FFF");
  EXPECT_EQ(host.AttributeAt(30, 20), Attribute(15, 1));
  EXPECT_EQ(host.Text(29, 20, 1), ".");
  EXPECT_EQ(host.Text(33, 21, 1), ".");
  EXPECT_EQ(host.Text(30, 22, 3), "...");
  EXPECT_EQ(host.Text(10, 5, 3), "...") << "only the target place changes";

  RestoreScreen(3);
  EXPECT_EQ(platform::Screen(), saved) << "cells, cursor position and shape come back";
  DisposeScreen(3);
  EXPECT_FALSE(ScreenSlotInUse(3));
}

TEST(MessageBox, DrawsTheBoxWaitsForAKeyAndPutsBackWhatWasUnder) {
  TestHost host;
  FillBackground(1, 1, 80, 25);
  const platform::ScreenModel before = platform::Screen();
  const std::string text = " Sorry, not enough memory available  ";
  // The key is queued first because MessageBox waits for one. The box is gone when the call
  // returns, so its look is checked on the screen recorded at that key.
  host.input.Key('q');
  ScreenAtEachKey seen(host.input);
  MessageBox(20, 10, 15, 4, 2, text);

  ASSERT_EQ(seen.screens.size(), 1u);
  const platform::ScreenModel& shown = seen.screens[0];
  // The text's 37 characters fill columns 21 to 57, which puts the right side of the frame at 20 +
  // 37 + 1 = 58.
  const int right = 20 + static_cast<int>(text.size()) + 1;
  EXPECT_EQ(shown.At(20, 10).character, 201);
  EXPECT_EQ(shown.At(right, 12).character, 188);
  EXPECT_EQ(shown.At(right + 1, 11), before.At(right + 1, 11));
  EXPECT_EQ(shown.RowText(13), before.RowText(13));
  EXPECT_EQ(shown.TextAt(21, 11, static_cast<int>(text.size())), text);
  EXPECT_EQ(shown.At(21, 11).attribute, Attribute(15, 4));
  EXPECT_EQ(platform::Screen(), before);
  EXPECT_TRUE(host.input.Exhausted());
  EXPECT_FALSE(platform::KeyPressed()) << "the key was taken";
}

// The number of steps is milliseconds / 100 - 1: 5000 gives 49 steps or 4900 ms, 250 gives one,
// and 199 and 100 give none. A key at 1050 ms ends the wait there and not at the next full step.
TEST(WaitOrKey, WaitsStepsOf100MsOneFewerThanTheMillisecondsGive) {
  struct Case {
    int milliseconds;
    int keyAtMs;  // -1: no key
    std::int64_t elapsedMs;
  };
  const Case cases[] = {
      {5000, -1, 4900}, {250, -1, 100}, {199, -1, 0}, {100, -1, 0}, {5000, 1050, 1050}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.milliseconds << " ms, key at " << c.keyAtMs);
    TestHost host;
    if (c.keyAtMs >= 0) host.input.Key('k', Milliseconds(c.keyAtMs));
    WaitOrKey(c.milliseconds);
    EXPECT_EQ(host.ElapsedMs(), c.elapsedMs);
    EXPECT_TRUE(host.input.Exhausted());
    EXPECT_FALSE(platform::KeyPressed()) << "a key pressed during the wait is discarded";
  }
}

}  // namespace
}  // namespace vostrika::screenkit
