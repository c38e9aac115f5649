// A Setup command whose parameter file cannot be written: the new setting holds for
// this run, the user is told that it was not kept, and the old file stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "platform/terminal/input.h"
#include "screenkit/window.h"
#include "settings/settings.h"
#include "shell/command_loop.h"
#include "shell/main_menu.h"
#include "store/dump_fixtures.h"
#include "support/screen_at_each_key.h"
#include "support/test_host.h"
#include "support/write_protection.h"

namespace vostrika::shell {
namespace {

namespace fs = std::filesystem;
namespace keys = platform::keys;

constexpr std::uint8_t SetupPick = 4;
constexpr std::uint8_t BlockDelayItem = 3;
const std::string OldFile = "BLOCKDELAY 99\r\n";

// The block delay set to 12 in Setup: the delay holds, the message says it was not
// saved, and `remains` stands under the file's name ("/" for a directory).
class ParameterFileFaults : public ::testing::Test {
 protected:
  ParameterFileFaults() {
    settings::Settings.Extension = "MEX";
    settings::Settings.BlockDelay = 40;
    screenkit::CursorOff();
    BuildMainMenu();
  }

  void ExpectSetupNotKept(const std::string& remains) {
    host.input.Text("12").Key(keys::Enter).Key(keys::Space);
    MenuChoice = {SetupPick, BlockDelayItem};
    DispatchCommand();
    EXPECT_TRUE(host.input.Exhausted());
    EXPECT_EQ(settings::Settings.BlockDelay, 12);
    EXPECT_TRUE(testing::RowShows(screens.screens, 22, " Sorry, vostrika.prm can not be saved: "));
    EXPECT_EQ(fs::is_directory(File()) ? "/" : testing::ReadFile(File()), remains);
  }
  fs::path File() const { return host.Directory() / "vostrika.prm"; }
  long EntriesBeside() const {
    return std::distance(fs::directory_iterator(host.Directory()), fs::directory_iterator{}) - 1;
  }

  testing::TestHost host;
  testing::ScreenAtEachKey screens{host.input};
};

TEST_F(ParameterFileFaults, AWriteProtectedDirectoryKeepsTheOldFile) {
  testing::WriteFile(File(), OldFile);
  {
    testing::WriteProtectedDirectory locked(host.Directory());
    if (!locked.Active()) GTEST_SKIP() << "no way to write-protect a directory here";
    ExpectSetupNotKept(OldFile);
  }
  EXPECT_EQ(EntriesBeside(), 0) << "nothing left behind";
}

TEST_F(ParameterFileFaults, ADirectoryOfThatNameStays) {
  fs::create_directory(File());
  ExpectSetupNotKept("/");
  EXPECT_EQ(EntriesBeside(), 0) << "nothing left behind";
}

}  // namespace
}  // namespace vostrika::shell
