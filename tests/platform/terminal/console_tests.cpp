#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/console.h"
#include "platform/terminal/input.h"
#include "platform/terminal/screen_model.h"
#include "support/test_host.h"

namespace vostrika::platform {
namespace {

using testing::TestHost;

constexpr std::uint8_t Normal = Attribute(NormalForeground, NormalBackground);

struct Cursor {
  int column;
  int row;
  friend bool operator==(const Cursor&, const Cursor&) = default;
};
Cursor CursorNow() {
  return {Screen().cursorColumn, Screen().cursorRow};
}

TEST(Console, ClearScreenUsesTheTextColoursAndHomesTheCursor) {
  TestHost host;
  Screen().At(40, 12) = {'x', 0x1F};
  GotoXY(40, 12);
  SetTextColours(14, 1);
  ClearScreen();
  for (const Cell& cell : Screen().cells) ASSERT_EQ(cell, (Cell{' ', Attribute(14, 1)}));
  EXPECT_EQ(CursorNow(), (Cursor{1, 1}));

  SetNormalTextColours();
  ClearScreen();
  EXPECT_EQ(host.AttributeAt(80, 25), Normal);
}

TEST(Console, GotoXYCountsFromOneAndIgnoresPositionsOffTheScreen) {
  TestHost host;
  GotoXY(80, 25);
  EXPECT_EQ(CursorNow(), (Cursor{80, 25}));
  for (const Cursor off : {Cursor{0, 5}, Cursor{81, 5}, Cursor{5, 0}, Cursor{5, 26}}) {
    GotoXY(off.column, off.row);
    EXPECT_EQ(CursorNow(), (Cursor{80, 25}));
  }
}

TEST(Console, WriteAdvancesWrapsAtColumn80AndScrollsAtRow25) {
  TestHost host;
  ClearScreen();
  GotoXY(1, 1);
  ConsoleWrite("top");
  GotoXY(1, 25);
  ConsoleWrite("bottom");
  SetTextColours(14, 1);
  GotoXY(78, 25);
  ConsoleWrite("ABCDE");

  EXPECT_EQ(host.Text(1, 1, 3), "   ") << "row 1 scrolled away";
  EXPECT_EQ(host.Text(1, 24, 6), "bottom");
  EXPECT_EQ(host.Text(78, 24, 3), "ABC");
  EXPECT_EQ(host.Text(1, 25, 3), "DE ");
  EXPECT_EQ(CursorNow(), (Cursor{3, 25}));
  EXPECT_EQ(host.AttributeAt(80, 24), Attribute(14, 1));
  EXPECT_EQ(host.AttributeAt(2, 25), Attribute(14, 1));
  EXPECT_EQ(host.AttributeAt(60, 25), Attribute(14, 1)) << "the new row takes the text colours";
  EXPECT_EQ(host.AttributeAt(1, 24), Normal);
}

TEST(Console, WriteObeysCarriageReturnLineFeedAndBackspace) {
  TestHost host;
  ClearScreen();
  GotoXY(10, 3);
  ConsoleWrite("abc\bX\r\n>");
  EXPECT_EQ(host.Text(10, 3, 3), "abX");
  EXPECT_EQ(host.Text(1, 4, 1), ">");
  EXPECT_EQ(CursorNow(), (Cursor{2, 4}));
  GotoXY(1, 25);
  ConsoleWrite("\b\n");
  EXPECT_EQ(CursorNow(), (Cursor{1, 25}));
  EXPECT_EQ(host.Text(1, 3, 1), ">") << "the line feed on row 25 scrolled";
}

TEST(Console, ReadLineEchoesEditsAndEndsOnTheNextRow) {
  const struct {
    const char* name;
    Cursor start;
    std::vector<int> keys;
    std::string line;
    std::string shownFromStart;
    Cursor end;
  } cases[] = {
      {"plain",
       {5, 10},
       {'a', 'b', keys::Backspace, 'c', keys::Left, keys::F1, 'd'},
       "acd",
       "acd ",
       {1, 11}},
      {"backspace on an empty line",
       {5, 10},
       {keys::Backspace, keys::Backspace, 'z'},
       "z",
       "z",
       {1, 11}},
      {"backspace across the wrap",
       {79, 5},
       {'x', 'y', 'z', keys::Backspace, keys::Backspace},
       "x",
       "x ",
       {1, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    ClearScreen();
    GotoXY(c.start.column, c.start.row);
    for (int key : c.keys) host.input.Key(key);
    host.input.Key(keys::Enter);
    EXPECT_EQ(ReadLine(), c.line);
    EXPECT_EQ(host.Text(c.start.column, c.start.row, static_cast<int>(c.shownFromStart.size())),
              c.shownFromStart);
    EXPECT_EQ(host.Text(1, c.start.row + 1, 1), " ");
    EXPECT_EQ(CursorNow(), c.end);
    EXPECT_TRUE(host.input.Exhausted());
  }
}

TEST(Console, ReadLineOnTheLastRowScrollsAndTakesAtMostItsCapacity) {
  TestHost host;
  ClearScreen();
  GotoXY(1, 25);
  host.input.Text(std::string(ReadLineCapacity + 3, 'q')).Key(keys::Enter);
  EXPECT_EQ(ReadLine(), std::string(ReadLineCapacity, 'q'));
  EXPECT_EQ(CursorNow(), (Cursor{1, 25}));
  const int wrappedRows = static_cast<int>(ReadLineCapacity) / ScreenColumns + 1;
  EXPECT_EQ(host.Row(25 - wrappedRows), std::string(ScreenColumns, 'q'));
  EXPECT_EQ(host.Text(1, 24, 48), std::string(ReadLineCapacity - ScreenColumns, 'q') + " ");
  EXPECT_EQ(host.Row(25), std::string(ScreenColumns, ' '));
}

}  // namespace
}  // namespace vostrika::platform
