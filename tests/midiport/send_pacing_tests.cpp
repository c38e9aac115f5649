#include <gtest/gtest.h>

#include <chrono>

#include "midiport/send_midi_byte.h"
#include "midiport/send_pacing.h"
#include "platform/midi_bytes.h"
#include "settings/settings.h"
#include "support/test_host.h"

namespace vostrika::midiport {
namespace {

using std::chrono::microseconds;
using testing::TestHost;

// Kind 3 sends nothing: these see the pacing alone.
constexpr std::uint8_t NothingSent = 3;

struct Byte {
  std::uint8_t value;
  std::int64_t workBeforeUs;  // the caller's own time before the call
  std::int64_t doneAtUs;      // when SendMidiByte returns
};

TEST(SendPacing, PausesRunOnAChainOfDeadlines) {
  const std::int64_t slackUs = std::chrono::duration_cast<microseconds>(PacingChainSlack).count();
  const struct {
    const char* name;
    std::uint8_t blockDelayMs;
    std::vector<Byte> bytes;
  } cases[] = {
      {"one byte a millisecond", 40, {{1, 0, 1000}, {2, 0, 2000}, {3, 0, 3000}}},
      {"block delay after F7",
       40,
       {{0xF0, 0, 1000}, {1, 0, 2000}, {0xF7, 0, 43000}, {0xF0, 0, 44000}}},
      {"block delay 0", 0, {{0xF7, 0, 1000}, {0xF7, 0, 2000}}},
      {"an F7 sent late still has the whole block delay after it",
       40,
       {{1, 0, 1000}, {0xF7, 5000, 46000}, {0xF0, 0, 47000}}},
      {"the caller's work is absorbed",
       40,
       {{1, 600, 1600}, {2, 600, 2600}, {3, 600, 3600}, {0xF7, 600, 44600}}},
      {"a late byte is made up at two bytes a millisecond at most",
       40,
       {{1, 0, 1000},
        {2, 4000, 5000},
        {3, 0, 5500},
        {4, 0, 6000},
        {5, 0, 6500},
        {6, 0, 7000},
        {7, 0, 7500},
        {8, 0, 8000},
        {9, 0, 9000},
        {10, 0, 10000}}},
      {"beyond the slack the chain starts again",
       40,
       {{1, 0, 1000}, {2, slackUs + 500, 2000 + slackUs + 500}, {3, 0, 3000 + slackUs + 500}}},
      {"a wait for a key starts it again", 40, {{1, 0, 1000}, {2, 50000, 52000}, {3, 0, 53000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    settings::Settings.BlockDelay = c.blockDelayMs;
    const platform::Instant start = host.clock.Now();
    for (const Byte& byte : c.bytes) {
      host.clock.Advance(microseconds(byte.workBeforeUs));
      EXPECT_EQ(SendMidiByte(NothingSent, byte.value), 0);
      EXPECT_EQ(std::chrono::duration_cast<microseconds>(host.clock.Now() - start).count(),
                byte.doneAtUs)
          << "byte " << static_cast<int>(byte.value);
    }
  }
}

TEST(SendPacing, ALongSendKeepsItsNominalScheduleAndIsNeverFaster) {
  TestHost host;
  settings::Settings.BlockDelay = 40;
  const platform::Instant start = host.clock.Now();
  std::int64_t nominalUs = 0;
  for (int i = 1; i <= 5000; ++i) {
    // Uneven work between the bytes, at most just below a whole pause.
    host.clock.Advance(microseconds((i * 37) % 900));
    const std::uint8_t value = i % 100 == 0 ? platform::midi::EndOfExclusive : 0x10;
    SendMidiByte(NothingSent, value);
    nominalUs += value == platform::midi::EndOfExclusive ? 41000 : 1000;
    const std::int64_t elapsedUs =
        std::chrono::duration_cast<microseconds>(host.clock.Now() - start).count();
    ASSERT_GE(elapsedUs, nominalUs) << i;
    ASSERT_LT(elapsedUs, nominalUs + 1000) << i;
  }
}

}  // namespace
}  // namespace vostrika::midiport
