#include <gtest/gtest.h>

#include <sstream>

#include "commands/progress_line.h"
#include "platform/time/clock.h"
#include "support/test_host.h"

namespace vostrika::commands {
namespace {

// A message of three bytes every 60 ms of virtual time, five of them.
void CountFiveMessages(ProgressLineRecord& progress) {
  constexpr std::uint8_t Message[] = {0xF0, 0x01, 0xF7};
  for (int message = 0; message < 5; ++message) {
    platform::Delay(60);
    for (const std::uint8_t byte : Message) CountByte(progress, byte);
  }
}

TEST(ProgressLine, OnATerminalTheLineRewritesItselfAtMostEvery100Ms) {
  testing::TestHost host;
  std::ostringstream err;
  ProgressLineRecord progress = StartProgressLine(err, true, "receiving", "received");
  CountFiveMessages(progress);
  EndProgressLine(progress);
  EndProgressLine(progress);  // once only
  // Shown at 0, then at the first byte 100 ms or more after (120 ms, 240 ms), then the
  // end at 300 ms; what a shorter line leaves of the one before it is blanked.
  EXPECT_EQ(err.str(),
            "\rvostrika: receiving 0 bytes, 0 messages in 0.0 s"
            "\rvostrika: receiving 4 bytes, 1 message in 0.1 s "
            "\rvostrika: receiving 10 bytes, 3 messages in 0.2 s"
            "\rvostrika: received 15 bytes, 5 messages in 0.3 s \n");
}

TEST(ProgressLine, ElsewhereOneSummaryLineAtTheEnd) {
  testing::TestHost host;
  std::ostringstream err;
  ProgressLineRecord progress = StartProgressLine(err, false, "sending", "sent");
  CountFiveMessages(progress);
  ShowProgressIfDue(progress);
  EXPECT_EQ(err.str(), "");
  EndProgressLine(progress);
  EXPECT_EQ(err.str(), "vostrika: sent 15 bytes, 5 messages in 0.3 s\n");
}

TEST(ProgressLine, OneIsCountedInTheSingular) {
  EXPECT_EQ(ProgressText(1, 1, platform::Milliseconds(1250)), "1 byte, 1 message in 1.2 s");
  EXPECT_EQ(ProgressText(0, 0, platform::Milliseconds(0)), "0 bytes, 0 messages in 0.0 s");
}

}  // namespace
}  // namespace vostrika::commands
