#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/pc/mpu401.h"

namespace vostrika::platform::mpu401 {
namespace {

constexpr int NeverReady = 300;
constexpr Instant Start = Milliseconds(1);

// Status reads until bit 6 is clear, the ready read included; NeverReady when it stays set.
int PollsUntilReady(Device& device) {
  for (int polls = 1; polls < NeverReady; ++polls) {
    if ((device.Read(StatusPort) & OutputNotReady) == 0) return polls;
  }
  return NeverReady;
}

// The byte waiting in the data port, as a driver that checks bit 7 first sees it.
std::optional<std::uint8_t> WaitingByte(Device& device) {
  if ((device.Read(StatusPort) & InputEmpty) != 0) return std::nullopt;
  return device.Read(DataPort);
}

std::vector<std::uint8_t> AllWaiting(Device& device) {
  std::vector<std::uint8_t> bytes;
  while (const auto byte = WaitingByte(device)) bytes.push_back(*byte);
  return bytes;
}

void EnterUartMode(Device& device) {
  device.Write(StatusPort, UartModeCommand);
  ASSERT_EQ(WaitingByte(device), Acknowledge);
  ASSERT_EQ(device.CurrentMode(), Mode::Uart);
}

TEST(Mpu401, PowersUpReadyWithNothingWaitingAndTheUnusedBitsSet) {
  Device device;
  EXPECT_EQ(device.Read(StatusPort), UnusedStatusBits | InputEmpty);
  EXPECT_EQ(device.CurrentMode(), Mode::Start);
  EXPECT_FALSE(device.InterruptLine());
}

TEST(Mpu401, CommandsAreAcknowledgedAsTheModeAndSettingSay) {
  constexpr std::uint8_t OtherCommand = 0x94;
  struct Case {
    std::string name;
    Mode before;
    bool acknowledgeResetInUart;
    std::uint8_t command;
    std::optional<std::uint8_t> reply;
    Mode after;
  };
  const std::vector<Case> cases = {
      {"reset in start mode", Mode::Start, false, ResetCommand, Acknowledge, Mode::Start},
      {"UART mode from start mode", Mode::Start, false, UartModeCommand, Acknowledge, Mode::Uart},
      {"other command in start mode", Mode::Start, false, OtherCommand, Acknowledge, Mode::Start},
      {"reset in UART mode, acknowledging", Mode::Uart, true, ResetCommand, Acknowledge,
       Mode::Start},
      {"reset in UART mode, silent", Mode::Uart, false, ResetCommand, std::nullopt, Mode::Start},
      {"UART mode again", Mode::Uart, true, UartModeCommand, std::nullopt, Mode::Uart},
      {"other command in UART mode", Mode::Uart, true, OtherCommand, std::nullopt, Mode::Uart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device device({.acknowledgeResetInUart = c.acknowledgeResetInUart});
    if (c.before == Mode::Uart) EnterUartMode(device);
    device.Write(StatusPort, c.command);
    EXPECT_EQ(WaitingByte(device), c.reply);
    EXPECT_EQ(WaitingByte(device), std::nullopt) << "one reply at most";
    EXPECT_EQ(device.CurrentMode(), c.after);
  }
}

TEST(Mpu401, DataBytesReachMidiOutOnlyInUartMode) {
  Device device;
  device.Write(DataPort, 0x90);
  EXPECT_EQ(device.PeekOutput(), std::nullopt);
  EnterUartMode(device);
  device.Write(DataPort, 0x90);
  device.Write(DataPort, 0x3C);
  EXPECT_EQ(device.PeekOutput(), 0x90);
  device.PopOutput();
  EXPECT_EQ(device.PeekOutput(), 0x3C);
}

TEST(Mpu401, AFullOutputQueueSetsBit6UntilTheLinkTakesAByte) {
  Device device;
  EnterUartMode(device);
  for (std::size_t i = 0; i < OutputQueueCapacity; ++i) {
    EXPECT_EQ(device.Read(StatusPort) & OutputNotReady, 0) << "byte " << i;
    device.Write(DataPort, static_cast<std::uint8_t>(i));
  }
  EXPECT_NE(device.Read(StatusPort) & OutputNotReady, 0);
  device.PopOutput();
  EXPECT_EQ(device.Read(StatusPort) & OutputNotReady, 0);
}

TEST(Mpu401, NothingBehindTheInterfaceKeepsBit6Set) {
  Device device;
  device.SetConnected(false);
  EXPECT_EQ(PollsUntilReady(device), NeverReady);
  device.SetConnected(true);
  EXPECT_EQ(PollsUntilReady(device), 1);
}

TEST(Mpu401, MidiInWaitsInTheDataPortWithTheLineHighUntilTheLastByteIsRead) {
  Device device;
  device.Hear(std::vector<std::uint8_t>{0x90}, Start);
  EXPECT_TRUE(device.Tick(Start));
  EXPECT_EQ(WaitingByte(device), std::nullopt) << "start mode passes no MIDI IN";

  EnterUartMode(device);
  device.Hear(std::vector<std::uint8_t>{0xF0, 0x7D}, Start);
  while (device.Tick(Start + Milliseconds(1))) {
  }
  EXPECT_TRUE(device.InterruptLine());
  EXPECT_EQ(device.Read(StatusPort) & InputEmpty, 0);
  EXPECT_EQ(device.Read(DataPort), 0xF0);
  EXPECT_TRUE(device.InterruptLine());
  EXPECT_EQ(device.Read(DataPort), 0x7D);
  EXPECT_FALSE(device.InterruptLine());
  EXPECT_NE(device.Read(StatusPort) & InputEmpty, 0);
  EXPECT_EQ(device.Read(DataPort), 0x7D) << "an empty queue leaves the last byte latched";
  EXPECT_EQ(device.BytesTaken(), 3u) << "the acknowledge and the two MIDI bytes";
}

TEST(Mpu401, TheWireSpacesBytesHeardTogetherByOneByteTime) {
  Device device;
  EnterUartMode(device);
  device.Hear(std::vector<std::uint8_t>{1, 2, 3}, Start);
  std::vector<Instant> entered;
  for (Instant t = Start; t < Start + Milliseconds(2); t += std::chrono::microseconds(10)) {
    while (device.Tick(t)) entered.push_back(t);
  }
  EXPECT_EQ(entered, (std::vector<Instant>{Start, Start + WireByteTime, Start + 2 * WireByteTime}));
  EXPECT_EQ(AllWaiting(device), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(device.NextWireTime(), Instant::max());
}

// The wire spaces bytes found together, but they came in by the look that found them
// (a USB packet, one read of a terminal): that is their arrival, the time an
// acknowledge counts from. Bytes found after a gathering came in at the wire's pace
// since the look before, as they came off the wire.
TEST(Mpu401, BytesComeInWhenFoundOrAsTheWireBringsThemIfThatIsSooner) {
  const Instant lookBefore = Start;
  const Instant found = Start + Milliseconds(2);
  const struct {
    const char* what;
    Instant arrivedAfter;
    std::vector<Instant> arrivals;
  } cases[] = {
      {"found as they came", found, {found, found, found}},
      {"found after a gathering",
       lookBefore,
       {lookBefore, lookBefore + WireByteTime, lookBefore + 2 * WireByteTime}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Device device;
    EnterUartMode(device);
    device.Hear(std::vector<std::uint8_t>{1, 2, 0xF7}, found, c.arrivedAfter);
    std::vector<Instant> arrivals;
    for (Instant t = found; t < found + Milliseconds(2); t += std::chrono::microseconds(10)) {
      while (device.Tick(t)) {
        device.Read(DataPort);
        arrivals.push_back(device.LastReadArrival());
      }
    }
    EXPECT_EQ(arrivals, c.arrivals);
  }
}

// A link is read now and then: bytes that came in at the wire's pace meanwhile have
// taken their wire time already, while a burst faster than the wire has not.
TEST(Mpu401, BytesThatWaitedInTheLinkAreNotSpacedAgainButABurstIs) {
  const Instant lookBefore = Start;
  const Instant now = Start + Milliseconds(2);  // six byte times and a little
  for (const std::size_t heard : {std::size_t{6}, std::size_t{40}}) {
    SCOPED_TRACE(heard);
    Device device;
    EnterUartMode(device);
    device.Hear(std::vector<std::uint8_t>(heard, 0x11), now, lookBefore);
    std::size_t inAtOnce = 0;
    while (device.Tick(now)) ++inAtOnce;
    EXPECT_EQ(inAtOnce, std::min<std::size_t>(heard, 7)) << "one per byte time since the look";
    std::size_t later = 0;
    while (device.Tick(now + Milliseconds(20))) ++later;
    EXPECT_EQ(inAtOnce + later, heard) << "nothing lost";
  }
}

TEST(Mpu401, TheWireTakesNoMoreThanItsRoomAndADiscardEmptiesWireAndQueue) {
  Device device;
  EnterUartMode(device);
  EXPECT_EQ(device.WireRoom(), WireCapacity);
  device.Hear(std::vector<std::uint8_t>(WireCapacity + 3, 0x11), Start);
  EXPECT_EQ(device.WireRoom(), 0u);
  EXPECT_EQ(device.BytesOverrun(), 3u) << "a bus that offers more than the room loses it";

  device.Tick(Start);
  EXPECT_EQ(device.WireRoom(), 1u) << "a byte off the wire makes room for one";
  ASSERT_TRUE(device.InterruptLine());
  device.DiscardInput();
  EXPECT_FALSE(device.InterruptLine());
  EXPECT_EQ(device.WireRoom(), WireCapacity);
  EXPECT_EQ(device.NextWireTime(), Instant::max());
}

TEST(Mpu401, AResetDropsWaitingInput) {
  Device device;
  EnterUartMode(device);
  device.Hear(std::vector<std::uint8_t>{0x90}, Start);
  device.Tick(Start);
  device.Write(StatusPort, ResetCommand);
  EXPECT_EQ(AllWaiting(device), std::vector<std::uint8_t>{Acknowledge});
}

// What a driver sees of a device with a fault, through a fixed sequence of accesses.
struct Observed {
  int pollsBeforeCommand;
  std::optional<std::uint8_t> resetReply;
  Mode modeAfterUartCommand;
  bool dataByteQueued;
  int pollsAfterDataByte;
  std::size_t waitingAfterBurst;  // of three bytes heard together

  bool operator==(const Observed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Observed& o) {
  return out << "{polls " << o.pollsBeforeCommand << ", reply "
             << (o.resetReply ? std::to_string(*o.resetReply) : "none") << ", uart "
             << (o.modeAfterUartCommand == Mode::Uart) << ", queued " << o.dataByteQueued
             << ", polls after " << o.pollsAfterDataByte << ", waiting " << o.waitingAfterBurst
             << "}";
}

Observed Observe(const Faults& faults) {
  Device device;
  device.SetFaults(faults);
  Observed seen{};
  seen.pollsBeforeCommand = PollsUntilReady(device);
  device.Write(StatusPort, ResetCommand);
  seen.resetReply = WaitingByte(device);
  device.Write(StatusPort, UartModeCommand);
  AllWaiting(device);
  seen.modeAfterUartCommand = device.CurrentMode();
  device.Write(DataPort, 0x90);
  seen.dataByteQueued = device.PeekOutput().has_value();
  seen.pollsAfterDataByte = PollsUntilReady(device);
  device.Hear(std::vector<std::uint8_t>{1, 2, 3}, Start);
  while (device.Tick(Start)) {
  }
  seen.waitingAfterBurst = AllWaiting(device).size();
  return seen;
}

TEST(Mpu401, FaultsShowAsTheDriverWouldSeeThem) {
  struct Case {
    std::string name;
    Faults faults;
    Observed expected;
  };
  const std::vector<Case> cases = {
      {"none", {}, {1, Acknowledge, Mode::Uart, true, 1, 1}},
      {"dead", {.dead = true}, {NeverReady, std::nullopt, Mode::Start, false, NeverReady, 0}},
      {"output stuck",
       {.outputStuck = true},
       {NeverReady, Acknowledge, Mode::Uart, true, NeverReady, 1}},
      {"acknowledges missing",
       {.acknowledgesMissing = true},
       {1, std::nullopt, Mode::Uart, true, 1, 1}},
      {"ready after 5 polls", {.readyAfterPolls = 5}, {6, Acknowledge, Mode::Uart, true, 6, 1}},
      {"input faster than the wire",
       {.inputFasterThanWire = true},
       {1, Acknowledge, Mode::Uart, true, 1, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Observe(c.faults), c.expected) << c.name;
  }
}

TEST(Mpu401, ADeadDeviceReadsFFhEverywhere) {
  Device device;
  device.SetFaults({.dead = true});
  EXPECT_EQ(device.Read(StatusPort), 0xFF);
  EXPECT_EQ(device.Read(DataPort), 0xFF);
  EXPECT_FALSE(device.InterruptLine());
}

}  // namespace
}  // namespace vostrika::platform::mpu401
