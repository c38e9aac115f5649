#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/terminal/input.h"
#include "screenkit/window.h"
#include "settings/settings.h"
#include "shell/command_loop.h"
#include "shell/main_menu.h"
#include "support/screen_at_each_key.h"
#include "support/test_host.h"

namespace vostrika::shell {
namespace {

namespace keys = platform::keys;
using testing::TestHost;

void StartMainScreen() {
  settings::Settings.Extension = "MEX";
  settings::Settings.BlockDelay = 40;
  screenkit::CursorOff();
  BuildMainMenu();
}

TEST(CommandLoop, MenuChoiceAfterEachKindOfCommand) {
  struct Case {
    const char* name;
    MenuChoiceRecord before;
    std::vector<int> keys;
    MenuChoiceRecord after;
    bool parameterFileWritten;
    bool quit;
  };
  const Case cases[] = {
      {"the fifth main pick does nothing", {5, 0}, {}, {5, 0}, false, false},
      {"Esc leaves main pick 0", {0, 3}, {}, {0, 3}, false, false},
      {"the about box stays where it was chosen", {1, 1}, {'x'}, {1, 1}, false, false},
      {"Quit", {2, 3}, {}, {2, 3}, false, true},
      {"a Setup pick goes back to Desk and writes the file",
       {4, 3},
       {'1', '2', keys::Enter},
       {1, 0},
       true,
       false},
      {"also when its field is left with Esc", {4, 2}, {keys::Escape}, {1, 0}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    StartMainScreen();
    for (int key : c.keys) host.input.Key(key);
    MenuChoice = c.before;
    DispatchCommand();
    EXPECT_TRUE(host.input.Exhausted());
    EXPECT_EQ(MenuChoice.MainPick, c.after.MainPick);
    EXPECT_EQ(MenuChoice.SubPick, c.after.SubPick);
    EXPECT_EQ(std::filesystem::exists(host.Directory() / "vostrika.prm"), c.parameterFileWritten);
    EXPECT_EQ(QuitRequested, c.quit);
  }
}

TEST(CommandLoop, EndsOnlyThroughFileQuit) {
  struct Case {
    const char* name;
    std::vector<int> keys;
  };
  const Case cases[] = {
      // Esc reopens the menu with File dropped and Quit highlighted.
      {"Esc then Enter", {keys::Escape, keys::Enter}},
      {"Esc twice, then Enter", {keys::Escape, keys::Escape, keys::Enter}},
      // The fifth pick reopens highlighted on the bar: three to the left is File.
      {"the fifth main pick, then File, Quit",
       {keys::Right, keys::Right, keys::Right, keys::Right, keys::Enter, keys::Left, keys::Left,
        keys::Left, keys::Enter, 'Q'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    StartMainScreen();
    for (int key : c.keys) host.input.Key(key);
    RunCommandLoop();
    EXPECT_TRUE(QuitRequested);
    EXPECT_TRUE(host.input.Exhausted());
  }
}

TEST(CommandLoop, AfterACommandTheSamePullDownReopensAtTheSameItem) {
  TestHost host;
  StartMainScreen();
  // Desk, Vostrika; a key closes the about box; the menu then waits with Desk dropped.
  // The keys come a second apart, so the about box takes only its own.
  using platform::Milliseconds;
  host.input.Key('D').Key(keys::Enter).Key('x', Milliseconds(1000));
  host.input.Key(keys::Escape, Milliseconds(2000)).Key(keys::Enter, Milliseconds(3000));
  testing::ScreenAtEachKey screens(host.input);
  RunCommandLoop();
  ASSERT_EQ(screens.screens.size(), 5u);
  const std::string firstItem = screens.screens[3].RowText(5);
  EXPECT_NE(firstItem.find("\x10 Vostrika \x11"), std::string::npos) << firstItem;
  // After Esc: File dropped, its third item between the markers.
  const std::string quitItem = screens.screens[4].RowText(7);
  EXPECT_NE(quitItem.find("\x10 Quit"), std::string::npos) << quitItem;
}

}  // namespace
}  // namespace vostrika::shell
