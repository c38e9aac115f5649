/*
 * Exercises SendMidiByte on the virtual clock: its repeated attempts on a busy interface, the
 * kinds that reach no port, the halt after the last refusal, and test mode. The fatal case arrives
 * as a HaltRequest exception, so a test catches it, inspects the screen, and then runs the end
 * actions itself. Status reads counted by RecordingBus show how far the attempts and the shutdown
 * went.
 */
#include <gtest/gtest.h>

#include "midiport/send_midi_byte.h"
#include "midiport/start_midi_port.h"
#include "platform/dos/program_parameters.h"
#include "platform/pc/mpu401.h"
#include "platform/terminal/console.h"
#include "platform/terminal/input.h"
#include "platform/terminal/screen_model.h"
#include "port_test_support.h"
#include "support/test_host.h"

namespace vostrika::midiport {
namespace {

using platform::Milliseconds;
using platform::mpu401::Faults;
using platform::mpu401::Mode;
using testing::TestHost;

// One attempt gives up after this many status reads, so the fault settings below can be worked out
// in whole attempts.
constexpr int PollsPerAttempt = StatusPollLimit;

TEST(SendMidiByte, AByteRefusedOn148AttemptsGoesOutOnThe149th) {
  const struct {
    std::uint8_t kind;
    std::uint8_t value;
  } cases[] = {{send_kind::MidiData, 0x90}, {send_kind::PortCommand, ResetCommand}};
  // With 149 attempts of 255 reads, `readyAfterPolls` is 148 * 255 + 254 = 37994, so read 37995,
  // the last one permitted, is the first to find the interface ready.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    TestHost host;
    StartMidiPort();
    // Bit 6 stays set until the last status read of the last attempt.
    host.Device().SetFaults(
        {.readyAfterPolls = (SendAttemptLimit - 1) * PollsPerAttempt + PollsPerAttempt - 1});
    RecordingBus bus(host.bus, host.clock);
    EXPECT_EQ(SendMidiByte(c.kind, c.value), 0);
    // A lower bound, because the command goes on to read the status port for its acknowledge after
    // the readiness reads.
    EXPECT_GE(bus.Count(false, StatusPort), SendAttemptLimit * PollsPerAttempt);
    if (c.kind == send_kind::MidiData) {
      EXPECT_EQ(host.link.Sent(), std::vector<std::uint8_t>{c.value});
    } else {
      EXPECT_EQ(host.Device().CurrentMode(), Mode::Start) << "the reset was obeyed";
    }
    // The refused attempts add nothing to the virtual clock; the one pause follows the byte that
    // got through.
    EXPECT_EQ(host.ElapsedMs(), PauseAfterEveryByteMs);
  }
}

TEST(SendMidiByte, KindsOtherThanDataAndCommandTouchNoPort) {
  for (const std::uint8_t kind : {std::uint8_t{0}, std::uint8_t{3}, std::uint8_t{255}}) {
    SCOPED_TRACE(static_cast<int>(kind));
    TestHost host;
    StartMidiPort();
    RecordingBus bus(host.bus, host.clock);
    EXPECT_EQ(SendMidiByte(kind, 0x90), 0);
    EXPECT_TRUE(bus.log.empty());
    EXPECT_TRUE(host.link.Sent().empty());
    EXPECT_EQ(host.ElapsedMs(), PauseAfterEveryByteMs);
  }
}

// The failure stop, then the shutdown as at every end of the program: the interface
// that just failed is still sent its reset (whose wait is bounded for a dead one).
TEST(SendMidiByte, ARefusedByteStopsTheProgramWithExitCode1) {
  // The first case stays busy for exactly the reads that the failing send uses up. The shutdown
  // therefore finds the interface ready at its first read and the acknowledge at its second. The
  // dead interface uses up one full readiness wait and gets no reset.
  const struct {
    const char* name;
    Faults faults;
    std::size_t resetsWritten;
    long shutdownStatusReads;
  } cases[] = {
      {"refused on every attempt", {.readyAfterPolls = SendAttemptLimit * PollsPerAttempt}, 1, 2},
      {"dead interface", {.dead = true}, 0, PollsPerAttempt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    StartMidiPort();
    // A coloured cell that must be gone later, which shows that the failure stop clears the screen
    // before it writes its text.
    platform::Screen().At(5, 5) = {'x', 0x1F};
    host.Device().SetFaults(c.faults);
    // The failure stop takes 'q' at 300 ms; the other three keys are left for the notice shown by
    // the end actions.
    host.input.Key('q', Milliseconds(300)).Text("ok").Key(platform::keys::Enter);
    RecordingBus bus(host.bus, host.clock);

    int exitCode = 0;
    try {
      SendMidiByte(send_kind::MidiData, 0xF0);
      ADD_FAILURE() << "SendMidiByte returned";
    } catch (const platform::HaltRequest& halt) {
      exitCode = halt.exitCode;
    }
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(host.input.Remaining(), 3u) << "one key taken";
    // Just the wait for the key: a refused byte is not followed by the usual pause.
    EXPECT_EQ(host.ElapsedMs(), 300);
    const std::string text = SendFailureText;
    const auto length = static_cast<int>(text.size());
    for (int row = 1; row <= platform::ScreenRows; ++row) {
      for (int column = 1; column <= platform::ScreenColumns; ++column) {
        const bool inText = row == 24 && column >= 13 && column < 13 + length;
        const platform::Cell expected =
            inText ? platform::Cell{static_cast<std::uint8_t>(
                                        text[static_cast<std::size_t>(column - 13)]),
                                    0x1E}
                   : platform::Cell{' ', 0x07};
        ASSERT_EQ(platform::Screen().At(column, row), expected) << column << "," << row;
      }
    }
    EXPECT_EQ(platform::Screen().cursorColumn, 1);
    EXPECT_EQ(platform::Screen().cursorRow, 1);
    EXPECT_TRUE(host.link.Sent().empty());

    // Taken between the halt and the end actions, so that the difference below counts the
    // shutdown's reads alone.
    const long readsBeforeShutdown = bus.Count(false, StatusPort);
    // The same order as in RunToTheEnd, written out here because the checks above must run before
    // the end actions change the screen.
    platform::SetEndingExitCode(exitCode);
    platform::RunEndActions();
    EXPECT_EQ(host.Text(15, 6, 10), " This soft") << "the notice";
    EXPECT_TRUE(host.input.Exhausted());
    EXPECT_EQ(platform::EndingExitCode(), 1);
    std::size_t resets = 0;
    for (const PortAccess& write : bus.Writes(StatusPort)) resets += write.value == ResetCommand;
    EXPECT_EQ(resets, c.resetsWritten);
    EXPECT_EQ(bus.Count(false, StatusPort) - readsBeforeShutdown, c.shutdownStatusReads);
  }
}

TEST(SendMidiByte, TestModeLeavesThePortAloneButNotTheStartAndShutdown) {
  TestHost host;
  // Must come before StartMidiPort, which is where TestMode gets switched on.
  platform::SetProgramParameters({"TEST", "/NM"});
  RecordingBus bus(host.bus, host.clock);
  StartMidiPort();
  ASSERT_TRUE(TestMode);
  const auto startWrites = bus.Writes(StatusPort).size();
  EXPECT_EQ(startWrites, 2u);
  const auto startAccesses = bus.log.size();
  // Ends the wait that 0xF7 starts in test mode.
  host.input.Key(platform::keys::Enter);
  for (const std::uint8_t value : std::vector<std::uint8_t>{0xF0, 0x7D, 0xF7})
    SendMidiByte(send_kind::MidiData, value);
  EXPECT_EQ(bus.log.size(), startAccesses);
  EXPECT_TRUE(host.link.Sent().empty());
  EXPECT_EQ(host.Text(1, 22, 12), "$F0 $7D $F7 ");

  platform::RunEndActions();
  ASSERT_EQ(bus.Writes(StatusPort).size(), startWrites + 1);
  EXPECT_EQ(bus.Writes(StatusPort).back().value, ResetCommand);
  EXPECT_EQ(host.Row(22), std::string(80, ' ')) << "cleared, and no notice with /NM";
  EXPECT_EQ(host.Row(4), std::string(80, ' '));
}

}  // namespace
}  // namespace vostrika::midiport
