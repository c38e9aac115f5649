#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "midiport/input_ring.h"
#include "platform/dos/memory.h"
#include "platform/dos/program_end.h"
#include "platform/terminal/input.h"
#include "platform/terminal/screen_model.h"
#include "platform/terminal/scripted_input.h"
#include "settings/settings.h"
#include "shell/program.h"
#include "store/dump_buffer.h"
#include "support/screen_at_each_key.h"
#include "support/test_host.h"

namespace vostrika::shell {
namespace {

namespace keys = platform::keys;
using platform::Attribute;
using testing::ReadFile;
using testing::TestHost;
using testing::WriteFile;

// An end action of its own, registered before the program starts: the port's shutdown
// registers it again when it runs, so it shows how often the end actions ran.
int endActionRuns = 0;
void CountEndAction() {
  ++endActionRuns;
}

void RegisterCountingEndAction() {
  endActionRuns = 0;
  platform::ExitProcedure = CountEndAction;
}

TEST(Program, FileQuitEndsWithCode0) {
  const std::vector<std::vector<int>> scripts{
      {'x', 'F', 'Q'}, {'x', keys::Escape, keys::Enter},  // Esc reopens with Quit highlighted
  };
  for (const std::vector<int>& script : scripts) {
    TestHost host;
    RegisterCountingEndAction();
    // A second apart: the first closes the about box, the others reach the menu.
    for (std::size_t k = 0; k < script.size(); ++k) {
      host.input.Key(script[k], platform::Milliseconds(1000 * static_cast<std::int64_t>(k)));
    }
    testing::ScreenAtEachKey screens(host.input);
    EXPECT_EQ(RunProgram({"/NM"}), 0);
    EXPECT_TRUE(host.input.Exhausted());
    EXPECT_EQ(endActionRuns, 1);
    EXPECT_EQ(platform::ExitProcedure, nullptr);
    EXPECT_EQ(midiport::InputRing.data, nullptr);  // the port's shutdown gave it back
    ASSERT_EQ(screens.screens.size(), script.size());
    const platform::ScreenModel& menu = screens.screens[1];
    EXPECT_EQ(menu.TextAt(1, 25, 26), "Bufferstatus: <EMPTY>     ");
    EXPECT_EQ(menu.At(1, 25).attribute, Attribute(15, 1));
    EXPECT_NE(menu.RowText(2).find("Desk"), std::string::npos);
    EXPECT_EQ(settings::Settings.BlockDelay, 40);  // the port's start value
  }
}

// The figure drops below one segment once the port has taken its ring (when the mouse
// start-up asks for the driver), as the DOS heap's largest block did.
class MemoryGoneAfterThePort final : public platform::InputSource {
 public:
  explicit MemoryGoneAfterThePort(platform::InputSource& script) : script_(script) {
    platform::InstallInput(*this);
  }
  ~MemoryGoneAfterThePort() override { platform::InstallInput(script_); }
  MemoryGoneAfterThePort(const MemoryGoneAfterThePort&) = delete;
  MemoryGoneAfterThePort& operator=(const MemoryGoneAfterThePort&) = delete;

  std::optional<platform::InputEvent> Next(platform::Instant deadline) override {
    return script_.Next(deadline);
  }
  bool HasMouse() override {
    platform::SetLargestFreeBlockForTesting(store::SegmentSize - 1);
    return script_.HasMouse();
  }

 private:
  platform::InputSource& script_;
};

TEST(Program, LowMemoryShowsTheMessageAndEndsWithCode0) {
  TestHost host;
  WriteFile(host.Directory() / "vostrika.prm", "BLOCKDELAY 99\r\n");
  RegisterCountingEndAction();
  platform::SetLargestFreeBlockForTesting(1'000'000);
  host.input.Key('x');
  testing::ScreenAtEachKey screens(host.input);
  MemoryGoneAfterThePort memory(screens);
  EXPECT_EQ(RunProgram({"/NM"}), 0);
  EXPECT_EQ(endActionRuns, 1);
  ASSERT_EQ(screens.screens.size(), 1u);
  EXPECT_NE(screens.screens[0].RowText(11).find(" Sorry, not enough memory available  "),
            std::string::npos);
  EXPECT_EQ(screens.screens[0].RowText(2), std::string(80, ' '));  // no title, no background
  EXPECT_FALSE(store::DumpBuffer.Slot(0));
  EXPECT_EQ(settings::Settings.BlockDelay, 40);
  EXPECT_EQ(ReadFile(host.Directory() / "vostrika.prm"), "BLOCKDELAY 99\r\n");
}

TEST(Program, AHaltAnywhereEndsWithItsCodeAfterTheEndActions) {
  struct Case {
    const char* name;
    void (*arrange)();
    int exitCode;
  };
  const Case cases[] = {
      {"no memory for the port's ring", [] { platform::SetLargestFreeBlockForTesting(100); }, 203},
      {"a termination signal", [] { platform::RaiseTerminationForTesting(SIGTERM); },
       128 + SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    RegisterCountingEndAction();
    c.arrange();
    EXPECT_EQ(RunProgram({"/NM"}), c.exitCode);
    EXPECT_EQ(endActionRuns, 1);
    EXPECT_EQ(platform::ExitProcedure, nullptr);
    EXPECT_TRUE(host.input.Exhausted());
  }
}

TEST(Program, AnyOtherFailureAlsoRunsTheEndActionsOnce) {
  TestHost host;
  RegisterCountingEndAction();
  host.input.Key('x');  // closes the about box; the menu then finds no key
  EXPECT_THROW(RunProgram({"/NM"}), platform::ScriptExhausted);
  EXPECT_EQ(endActionRuns, 1);
  EXPECT_EQ(midiport::InputRing.data, nullptr);
}

}  // namespace
}  // namespace vostrika::shell
