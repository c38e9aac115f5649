#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/input.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/window.h"
#include "settings/settings.h"
#include "shell/main_menu.h"
#include "store/dump_buffer.h"
#include "support/screen_at_each_key.h"
#include "support/test_host.h"

namespace vostrika::shell {
namespace {

namespace keys = platform::keys;
using platform::Attribute;
using testing::TestHost;

constexpr std::uint8_t Background = 177;

void UseStartValues() {
  settings::Settings.Extension = "MEX";
  settings::Settings.BlockDelay = 40;
}

TEST(MainMenu, DefinitionHoldsTheCurrentExtensionAndBlockDelay) {
  TestHost host;
  UseStartValues();
  BuildMainMenu();
  const std::vector<std::string> expected{
      "\\  Desk    ",
      " Vostrika ",
      "\\  File       ",
      " Load        ",
      " Delete Dump ",
      " Quit      ",
      "\\ Receive / Send data ",
      " Send data in buffer   ",
      " Receive Dump          ",
      "\\  Setup    ",
      " Default Dump Directory ",
      " Adjust filemask (.MEX) ",
      " Block Delay       40   ",
      " aCknowledge Command    ",
      "\\ORBELKAN 90",
      "\\\\",
  };
  for (std::size_t entry = 0; entry < MainMenu.size(); ++entry) {
    SCOPED_TRACE(entry + 1);
    EXPECT_EQ(MainMenu[entry], entry < expected.size() ? expected[entry] : std::string());
  }
  EXPECT_EQ(MenuChoice.MainPick, 1);
  EXPECT_EQ(MenuChoice.SubPick, 0);
}

TEST(MainMenu, SetupItemsAreCutAt30Characters) {
  struct Case {
    std::string extension;
    std::uint8_t blockDelay;
    std::string item2;
    std::string item3;
  };
  const Case cases[] = {
      {"", 1, " Adjust filemask (.) ", " Block Delay       1   "},
      {"ABCDEFGHI", 0, " Adjust filemask (.ABCDEFGHI) ", " Block Delay       0   "},
      {"ABCDEFGHIJ", 255, " Adjust filemask (.ABCDEFGHIJ)", " Block Delay       255   "},
      {"ABCDEFGHIJKLMNOP", 99, " Adjust filemask (.ABCDEFGHIJK", " Block Delay       99   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    TestHost host;
    settings::Settings.Extension = c.extension;
    settings::Settings.BlockDelay = c.blockDelay;
    BuildMainMenu();
    EXPECT_EQ(MainMenu[11], c.item2);
    EXPECT_EQ(MainMenu[12], c.item3);
  }
}

TEST(MainMenu, MainScreenHasTheTitleBarOverTheBackground) {
  TestHost host;
  UseStartValues();
  BuildMainMenu();
  const std::string title = TestHost::Row(2);
  EXPECT_EQ(title.substr(3, 45), " MIDI <------ VOSTRIKA VERSION Beta 18-04-91 ");
  EXPECT_EQ(title.substr(60, 15), " ------> MSDOS ");
  EXPECT_EQ(title.substr(75), "    \xB3");  // the 72 characters end at column 75
  EXPECT_EQ(TestHost::AttributeAt(4, 2), Attribute(15, 1));
  EXPECT_EQ(TestHost::AttributeAt(1, 1), Attribute(3, 1));
  EXPECT_EQ(TestHost::Text(1, 1, 2), "\xDA\xC4");
  EXPECT_EQ(TestHost::Text(79, 3, 2), "\xC4\xD9");
  for (int row = 4; row <= 25; ++row) {
    EXPECT_EQ(TestHost::Row(row), std::string(80, static_cast<char>(Background))) << row;
    EXPECT_EQ(TestHost::AttributeAt(80, row), Attribute(15, 1)) << row;
  }
}

TEST(MainMenu, PicksThroughThePullDownMenu) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int mainPick;
    int subPick;  // -1: carries no meaning
  };
  const Case cases[] = {
      {"C is the hot key of aCknowledge", {'S', 'C'}, 4, 4},
      {"A is the hot key of Adjust filemask", {'s', 'a'}, 4, 2},
      {"arrows along the bar and down",
       {keys::Right, keys::Right, keys::Right, keys::Enter, keys::End, keys::Enter},
       4,
       4},
      {"File, Quit by letters", {'F', 'Q'}, 2, 3},
      {"Receive Dump", {'R', keys::Down, keys::Enter}, 3, 2},
      {"the fifth main pick has no items", {'O'}, 5, 0},
      {"Left from Desk wraps to the fifth", {keys::Left, keys::Enter}, 5, 0},
      {"Esc", {'F', keys::Escape}, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    UseStartValues();
    screenkit::CursorOff();  // as the start-up leaves it
    BuildMainMenu();
    for (int key : c.keys) host.input.Key(key);
    RunMainMenu();
    EXPECT_TRUE(host.input.Exhausted());
    EXPECT_EQ(MenuChoice.MainPick, c.mainPick);
    if (c.subPick >= 0) {
      EXPECT_EQ(MenuChoice.SubPick, c.subPick);
    }
    const platform::ScreenModel& screen = platform::Screen();
    EXPECT_EQ(screen.cursorColumn, 1);
    EXPECT_EQ(screen.cursorRow, 7);
    EXPECT_EQ(screen.cursorShape, platform::CursorShape::Hidden);
  }
}

TEST(MainMenu, SetupDropDownShowsItsItems) {
  TestHost host;
  settings::Settings.Extension = "SYX";
  settings::Settings.BlockDelay = 7;
  BuildMainMenu();
  host.input.Key('S').Key(keys::Escape);
  testing::ScreenAtEachKey screens(host.input);
  RunMainMenu();
  ASSERT_EQ(screens.screens.size(), 2u);
  std::string dropDown;
  for (int row = 4; row <= 10; ++row) dropDown += screens.screens[1].RowText(row) + "\n";
  for (const char* item : {" Default Dump Directory ", " Adjust filemask (.SYX) ",
                           " Block Delay       7   ", " aCknowledge Command    "}) {
    EXPECT_NE(dropDown.find(item), std::string::npos) << item << "\n" << dropDown;
  }
  // The menu leaves the screen as it found it, status line included.
  EXPECT_EQ(TestHost::Row(5), std::string(80, static_cast<char>(Background)));
}

TEST(MainMenu, StatusLineShowsTheLabelIn12Characters) {
  struct Case {
    std::string label;
    std::string shown;
  };
  const Case cases[] = {
      {"<EMPTY>", "Bufferstatus: <EMPTY>     "},
      {"ABCDEFGH.MEX", "Bufferstatus: ABCDEFGH.MEX"},
      {"ABCDEFGHI.SYX", "Bufferstatus: ABCDEFGHI.SY"},
      {"A.B", "Bufferstatus: A.B         "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestHost host;
    UseStartValues();
    store::SetBufferLabel(c.label);
    BuildMainMenu();
    host.input.Key(keys::Escape);
    RunMainMenu();
    EXPECT_EQ(StatusLine(), c.shown);
    EXPECT_EQ(TestHost::Text(1, 25, 26), c.shown);
    EXPECT_EQ(TestHost::AttributeAt(26, 25), Attribute(15, 1));
    EXPECT_EQ(TestHost::Text(27, 25, 1), std::string(1, static_cast<char>(Background)));
  }
}

}  // namespace
}  // namespace vostrika::shell
