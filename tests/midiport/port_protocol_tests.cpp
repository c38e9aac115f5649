/*
 * Checks the bounded waits of SendPortCommand and WriteDataByte against an emulated interface.
 * StartMidiPort first brings a healthy device into UART mode; faults, where a case has them, are
 * set afterwards so that they strike the tested call and not the start. A RecordingBus installed
 * after the start then logs the port accesses, and the tests read the number of status reads, the
 * writes and the interrupt state from that log.
 */
#include <gtest/gtest.h>

#include "midiport/port_protocol.h"
#include "midiport/start_midi_port.h"
#include "platform/pc/mpu401.h"
#include "port_test_support.h"
#include "support/test_host.h"

namespace vostrika::midiport {
namespace {

using platform::mpu401::Faults;
using platform::mpu401::Mode;
using testing::TestHost;

TEST(SendPortCommand, AnswersAsTheInterfaceDoesWithinItsBoundedWaits) {
  // In the sums, the first number is the readiness wait and the second the wait for the
  // acknowledge, each bounded at 255 reads. With `readyAfterPolls` at 254, the 255th read finds
  // the interface ready and one more finds the acknowledge, hence 256. If readiness does not come,
  // nothing is written and the second wait does not start.
  const struct {
    const char* name;
    Faults faults;
    bool acknowledgeResetInUart;
    std::uint8_t command;
    std::int16_t result;
    long statusReads;
    bool written;
  } cases[] = {
      {"reset in UART mode", {}, true, ResetCommand, CommandAcknowledge, 2, true},
      {"reset in UART mode, silent interface", {}, false, ResetCommand, -1, 1 + 255, true},
      {"acknowledges missing",
       {.acknowledgesMissing = true},
       true,
       ResetCommand,
       -1,
       1 + 255,
       true},
      {"dead interface", {.dead = true}, true, ResetCommand, -1, 255, false},
      {"output stuck", {.outputStuck = true}, true, UartModeCommand, -1, 255, false},
      {"ready on the last read",
       {.readyAfterPolls = 254},
       true,
       ResetCommand,
       CommandAcknowledge,
       256,
       true},
  };
  for (const bool disabledOnEntry : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (disabledOnEntry ? ", interrupts off on entry" : ""));
      TestHost host;
      host.Device().CurrentSettings().acknowledgeResetInUart = c.acknowledgeResetInUart;
      StartMidiPort();
      ASSERT_EQ(host.Device().CurrentMode(), Mode::Uart);
      host.Device().SetFaults(c.faults);
      RecordingBus bus(host.bus, host.clock);
      if (disabledOnEntry) platform::DisableInterrupts();

      EXPECT_EQ(SendPortCommand(c.command), c.result);
      // Interrupts are on afterwards even if the caller had them off: the call does not restore
      // the state it found.
      EXPECT_FALSE(host.bus.InterruptsDisabled());
      EXPECT_EQ(bus.Count(false, StatusPort), c.statusReads);
      EXPECT_EQ(bus.Writes(StatusPort).size(), c.written ? 1u : 0u);
    }
  }
}

// The eager bus lets the input interrupt strike before every port access: an
// acknowledge the driver left to it would be taken (and dropped) by the handler.
TEST(SendPortCommand, KeepsInterruptsOffFromTheCommandToItsAcknowledge) {
  TestHost host;
  StartMidiPort();
  RecordingBus bus(host.bus, host.clock);
  bus.eagerInterrupts = true;

  // With interrupts on, the handler takes the acknowledge before the driver sees it.
  platform::PortOut(StatusPort, ResetCommand);
  platform::PortOut(StatusPort, UartModeCommand);
  EXPECT_NE(platform::PortIn(StatusPort) & status::InputEmpty, 0) << "the handler took it";

  // Drops the raw accesses above, which ran with interrupts on and would fail the check below.
  bus.log.clear();
  EXPECT_EQ(SendPortCommand(ResetCommand), CommandAcknowledge);
  EXPECT_EQ(SendPortCommand(UartModeCommand), CommandAcknowledge);
  EXPECT_EQ(host.Device().CurrentMode(), Mode::Uart);
  EXPECT_FALSE(host.bus.InterruptsDisabled());

  // Only the readiness wait runs with interrupts on; the command, the wait for the
  // acknowledge and its read run with them off.
  int commands = 0;
  // Set before the check on a command write and cleared after the check on a data read, so both of
  // those accesses are themselves expected with interrupts off.
  bool sinceCommand = false;
  for (const PortAccess& access : bus.log) {
    if (access.write && access.port == StatusPort) {
      ++commands;
      sinceCommand = true;
    }
    EXPECT_EQ(access.interruptsDisabled, sinceCommand) << "access " << &access - bus.log.data();
    if (!access.write && access.port == DataPort) sinceCommand = false;
  }
  EXPECT_EQ(commands, 2);
  // The acknowledges the handler took above were not stored as input either.
  EXPECT_EQ(InputRing.writeIndex.load(), 0);
}

TEST(WriteDataByte, WritesWhenReadyAndLeavesInterruptsOn) {
  // Success returns the byte itself, failure -1. Readiness after 254 polls is seen by the 255th
  // and last read; after 255 it comes one read too late.
  const struct {
    const char* name;
    Faults faults;
    std::int16_t result;
    long statusReads;
  } cases[] = {
      {"ready", {}, 0x90, 1},
      {"ready on the last read", {.readyAfterPolls = 254}, 0x90, 255},
      {"never ready", {.readyAfterPolls = 255}, -1, 255},
      {"dead", {.dead = true}, -1, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    StartMidiPort();
    host.Device().SetFaults(c.faults);
    RecordingBus bus(host.bus, host.clock);
    EXPECT_EQ(WriteDataByte(0x90), c.result);
    EXPECT_EQ(bus.Count(false, StatusPort), c.statusReads);
    for (const PortAccess& access : bus.log) EXPECT_FALSE(access.interruptsDisabled);
    EXPECT_EQ(host.link.Sent(),
              c.result == -1 ? std::vector<std::uint8_t>{} : std::vector<std::uint8_t>{0x90});
  }
}

}  // namespace
}  // namespace vostrika::midiport
