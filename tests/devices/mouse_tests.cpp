#include <gtest/gtest.h>

#include "devices/mouse.h"
#include "platform/terminal/input.h"
#include "platform/terminal/scripted_input.h"
#include "support/test_host.h"

namespace vostrika::devices {
namespace {

using platform::buttons::Left;
using platform::buttons::Middle;
using platform::buttons::Right;
using testing::TestHost;

struct Call {
  std::uint8_t report;  // the buttons the driver reports at this call
  bool answer;
  std::int64_t waitedMs;
};

TEST(Mouse, ButtonRuleAndRepeatWaitOnTheVirtualClock) {
  const struct {
    const char* name;
    std::vector<Call> calls;
  } cases[] = {
      {"left held through two calls", {{Left, true, 0}, {Left, true, RepeatWaitMs}}},
      {"middle alone after no button", {{0, false, 0}, {Middle, false, 0}}},
      {"left and middle after left", {{Left, true, 0}, {Left | Middle, true, RepeatWaitMs}}},
      {"left and middle after no button", {{Left | Middle, false, 0}}},
      {"middle does not clear a right press",
       {{Right, true, 0}, {Right | Middle, true, RepeatWaitMs}}},
      {"release after a press", {{Left, true, 0}, {0, false, RepeatWaitMs}, {0, false, 0}}},
      {"both buttons", {{Left | Right, true, 0}, {Right, true, RepeatWaitMs}}},
      {"false answers cost nothing", {{0, false, 0}, {0, false, 0}, {Left, true, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    StartMouse();
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
      SCOPED_TRACE(i);
      const Call& call = c.calls[i];
      host.input.Buttons(call.report, host.clock.Now());
      const std::int64_t before = host.ElapsedMs();
      EXPECT_EQ(MouseButtonPressed(), call.answer);
      EXPECT_EQ(host.ElapsedMs() - before, call.waitedMs);
    }
  }
}

TEST(Mouse, WithoutADriverTheAnswerIsAlwaysFalseAndTheDriverIsNotAsked) {
  TestHost host;
  platform::ScriptedInput noMouse(false);
  platform::InstallInput(noMouse);
  Mouse = {true, Left, true};
  StartMouse();
  EXPECT_FALSE(Mouse.MousePresent);
  EXPECT_EQ(Mouse.ButtonState, 0);
  noMouse.Buttons(Left);
  EXPECT_FALSE(MouseButtonPressed());
  EXPECT_FALSE(MouseButtonPressed());
  EXPECT_EQ(host.ElapsedMs(), 0);
  EXPECT_EQ(noMouse.Remaining(), 1u) << "the report was never read";
  platform::InstallInput(host.input);
}

}  // namespace
}  // namespace vostrika::devices
