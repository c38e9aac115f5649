#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "forwarding_link.h"
#include "platform/links/no_link.h"
#include "platform/pc/emulated_bus.h"
#include "support/test_host.h"

namespace vostrika::platform {
namespace {

using mpu401::DataPort;
using mpu401::StatusPort;
using std::chrono::microseconds;

struct Delivery {
  std::uint8_t byte;
  Instant at;
  bool operator==(const Delivery&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Delivery& d) {
  return out << std::hex << int{d.byte} << std::dec << "@" << d.at.count() << "ns";
}

// A handler on vector 0Ah that behaves as the driver's does, unless told otherwise.
struct HandlerRecord {
  std::vector<Delivery> deliveries;
  int entries = 0;
  bool takesByte = true;
  bool endsInterrupt = true;
};
HandlerRecord handlerRecord;

void RecordingHandler() {
  ++handlerRecord.entries;
  if (handlerRecord.takesByte && (PortIn(StatusPort) & mpu401::InputEmpty) == 0) {
    handlerRecord.deliveries.push_back({PortIn(DataPort), Now()});
  }
  if (handlerRecord.endsInterrupt) PortOut(pic::CommandPort, pic::EndOfInterrupt);
}

class EmulatedBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handlerRecord = {};
    SetInterruptVector(pic::VectorOf(pic::MidiLine), RecordingHandler);
  }

  // The driver's start-up as far as the bus sees it: UART mode, then IRQ 2 unmasked.
  static void OpenInterface() {
    PortOut(StatusPort, mpu401::UartModeCommand);
    ASSERT_EQ(PortIn(DataPort), mpu401::Acknowledge);
    SetMasked(false);
  }
  static void SetMasked(bool masked) {
    const std::uint8_t mask = PortIn(pic::MaskPort);
    const std::uint8_t bit = pic::LineBit(pic::MidiLine);
    PortOut(pic::MaskPort, masked ? mask | bit : mask & static_cast<std::uint8_t>(~bit));
  }
  static bool InputWaiting() { return (PortIn(StatusPort) & mpu401::InputEmpty) == 0; }
  static bool OutputReady() { return (PortIn(StatusPort) & mpu401::OutputNotReady) == 0; }

  testing::TestHost host;
};

TEST_F(EmulatedBusTest, BytesPlayedAtGivenTimesReachTheHandlerInOrderAtWireSpeed) {
  OpenInterface();
  host.link.Play(Milliseconds(5), {0x90, 0x40, 0x7F});
  host.link.Play(Milliseconds(2), {0xF8});
  host.clock.Advance(Milliseconds(10));
  const Instant wire = mpu401::WireByteTime;
  EXPECT_EQ(handlerRecord.deliveries, (std::vector<Delivery>{{0xF8, Milliseconds(2)},
                                                             {0x90, Milliseconds(5)},
                                                             {0x40, Milliseconds(5) + wire},
                                                             {0x7F, Milliseconds(5) + 2 * wire}}));
  EXPECT_EQ(handlerRecord.entries, 4);
  EXPECT_FALSE(host.bus.Controller().InService(pic::MidiLine));
}

TEST_F(EmulatedBusTest, InputDueWhenTheProgramStartsAWaitArrivesAtOnce) {
  OpenInterface();
  host.clock.Advance(Milliseconds(7));
  host.link.Play(Milliseconds(7), {0x90});
  host.link.Play(Milliseconds(3), {0x80});  // late in the script: as soon as possible
  Delay(10);
  EXPECT_EQ(handlerRecord.deliveries,
            (std::vector<Delivery>{{0x80, Milliseconds(7)},
                                   {0x90, Milliseconds(7) + mpu401::WireByteTime}}));
}

TEST_F(EmulatedBusTest, AWaitForInputEndsWhenTheFirstByteIsDelivered) {
  OpenInterface();
  host.link.Play(Milliseconds(30), {0xF0});
  WaitForInput(100, InputMark());
  EXPECT_EQ(host.ElapsedMs(), 30);
  EXPECT_EQ(handlerRecord.deliveries, (std::vector<Delivery>{{0xF0, Milliseconds(30)}}));
}

TEST_F(EmulatedBusTest, AMaskedLineLeavesTheInputWaitingInTheInterfaceUntilUnmasked) {
  OpenInterface();
  SetMasked(true);
  host.link.Play(Milliseconds(1), {1, 2, 3});
  host.clock.Advance(Milliseconds(5));
  EXPECT_TRUE(handlerRecord.deliveries.empty());
  EXPECT_TRUE(host.Device().InterruptLine());
  EXPECT_TRUE(InputWaiting());

  SetMasked(false);  // taken at the program's next wait, which begins at 5 ms
  host.clock.Advance(Milliseconds(1));
  EXPECT_EQ(
      handlerRecord.deliveries,
      (std::vector<Delivery>{{1, Milliseconds(5)}, {2, Milliseconds(5)}, {3, Milliseconds(5)}}));
  EXPECT_FALSE(host.Device().InterruptLine());
  // Taken late, the bytes still tell when they came: at 1 ms, all three together.
  EXPECT_EQ(host.bus.InputArrival(), Milliseconds(1));
}

TEST_F(EmulatedBusTest, WithoutEndOfInterruptTheLineStaysInServiceAndNothingMoreArrives) {
  OpenInterface();
  handlerRecord.endsInterrupt = false;
  host.link.Play(Milliseconds(1), {1, 2});
  host.clock.Advance(Milliseconds(5));
  EXPECT_EQ(handlerRecord.deliveries.size(), 1u);
  EXPECT_TRUE(host.bus.Controller().InService(pic::MidiLine));

  PortOut(pic::CommandPort, pic::EndOfInterrupt);
  host.clock.Advance(Milliseconds(1));
  ASSERT_EQ(handlerRecord.deliveries.size(), 2u);
  EXPECT_EQ(handlerRecord.deliveries[1].byte, 2);
}

TEST_F(EmulatedBusTest, AHandlerThatTakesNoByteIsEnteredOncePerPump) {
  OpenInterface();
  handlerRecord.takesByte = false;
  host.link.Play(Milliseconds(0), {0x90});
  EXPECT_EQ(host.bus.Pump(host.clock.Now()), 0);
  EXPECT_EQ(host.bus.Pump(host.clock.Now()), 0);
  EXPECT_EQ(handlerRecord.entries, 2);
  EXPECT_TRUE(InputWaiting());
}

TEST_F(EmulatedBusTest, NoInterruptRunsWhileInterruptsAreDisabled) {
  OpenInterface();
  host.link.Play(Milliseconds(5), {0x90});
  DisableInterrupts();
  DisableInterrupts();
  host.clock.Advance(Milliseconds(10));
  EXPECT_TRUE(handlerRecord.deliveries.empty());
  EXPECT_TRUE(host.bus.InterruptsDisabled());

  EnableInterrupts();
  EnableInterrupts();
  host.clock.Advance(Milliseconds(1));
  EXPECT_EQ(handlerRecord.deliveries, (std::vector<Delivery>{{0x90, Milliseconds(10)}}));
  // The lock is free again: disabling takes it without waiting.
  DisableInterrupts();
  EnableInterrupts();
}

TEST_F(EmulatedBusTest, AnInterruptWithNoHandlerLeavesTheByteForTheDriver) {
  SetInterruptVector(pic::VectorOf(pic::MidiLine), nullptr);
  OpenInterface();
  host.link.Play(Milliseconds(1), {0x42});
  host.clock.Advance(Milliseconds(2));
  EXPECT_FALSE(host.bus.Controller().InService(pic::MidiLine));
  ASSERT_TRUE(InputWaiting());
  EXPECT_EQ(PortIn(DataPort), 0x42);
}

TEST_F(EmulatedBusTest, DataBytesGoToTheLinkAndBackUpWhileItIsNotReading) {
  OpenInterface();
  PortOut(DataPort, 0xF0);
  EXPECT_EQ(host.link.Sent(), std::vector<std::uint8_t>{0xF0});

  host.link.SetReading(false);
  for (std::uint8_t byte = 1; byte <= mpu401::OutputQueueCapacity; ++byte) {
    ASSERT_TRUE(OutputReady()) << int{byte};
    PortOut(DataPort, byte);
  }
  EXPECT_FALSE(OutputReady());
  host.link.SetReading(true);
  EXPECT_TRUE(OutputReady());
  EXPECT_EQ(host.link.Sent(), (std::vector<std::uint8_t>{0xF0, 1, 2, 3, 4}));
}

TEST_F(EmulatedBusTest, NothingBehindTheInterfaceMeansNeverReadyForOutput) {
  OpenInterface();
  EXPECT_TRUE(OutputReady());
  host.link.CloseAt(Milliseconds(3));
  host.clock.Advance(Milliseconds(3));
  EXPECT_FALSE(OutputReady());

  host.UseLink(std::make_unique<NoLink>());
  EXPECT_FALSE(OutputReady());
  PortOut(StatusPort, mpu401::ResetCommand);
  EXPECT_EQ(PortIn(DataPort), mpu401::Acknowledge) << "commands still work without a cable";
}

TEST_F(EmulatedBusTest, InputPlayedAfterTheLinkClosesNeverArrives) {
  OpenInterface();
  host.link.Play(Milliseconds(1), {1});
  host.link.Play(Milliseconds(4), {2});
  host.link.CloseAt(Milliseconds(3));
  host.clock.Advance(Milliseconds(10));
  ASSERT_EQ(handlerRecord.deliveries.size(), 1u);
  EXPECT_EQ(handlerRecord.deliveries[0].byte, 1);
}

// A peer that sends far faster than the wire: the interface takes the bytes at the
// wire's pace and holds no more than a card would; the rest stays with the peer.
TEST_F(EmulatedBusTest, APeerFasterThanTheWireIsHeldBackInTheLink) {
  OpenInterface();
  constexpr std::size_t Sent = 10'000;
  host.link.Play(Milliseconds(1), std::vector<std::uint8_t>(Sent, 0x22));
  host.clock.Advance(Milliseconds(33));  // 32 ms: 100 wire byte times

  EXPECT_EQ(handlerRecord.deliveries.size(), 101u);
  EXPECT_EQ(host.Device().WireRoom(), 0u) << "the wire full, and no more taken";
  EXPECT_LE(host.link.NextInputTime(), host.clock.Now()) << "the rest waits in the link";
  EXPECT_FALSE(host.bus.InterfaceInputLost());
}

// A link that cannot tell when its bytes came (a real port's kernel buffer): what the
// host's peer holds is found only when the interface looks.
class UntimedLink final : public testing::ForwardingLink {
 public:
  using ForwardingLink::ForwardingLink;
  Instant NextInputTime() override { return Instant::max(); }
};

// Looked at seldom (as the interrupt side looks while a receive needs no prompt input),
// such a link holds more than the wire does; all of it came after the last look, at the
// wire's pace at the most, so all of it is off the wire at the next look.
TEST_F(EmulatedBusTest, AllThatGatheredInALinkSinceTheLastLookArrivesAtTheNext) {
  host.UseLink(std::make_unique<UntimedLink>(host.link));
  OpenInterface();
  const std::size_t gathered = 4 * mpu401::WireCapacity;  // 82 ms of the wire
  host.link.Play(Milliseconds(1), std::vector<std::uint8_t>(gathered, 0x22));
  host.clock.Advance(Milliseconds(100));
  EXPECT_EQ(handlerRecord.deliveries.size(), gathered);
  EXPECT_FALSE(host.bus.InterfaceInputLost());
}

TEST_F(EmulatedBusTest, ADiscardDropsWhatWaitsInTheInterfaceAndTheLink) {
  OpenInterface();
  SetMasked(true);
  host.link.Play(Milliseconds(1), std::vector<std::uint8_t>(500, 0x22));
  host.clock.Advance(Milliseconds(5));
  ASSERT_TRUE(InputWaiting());

  DisableInterrupts();
  host.bus.DiscardInterfaceInput();
  EnableInterrupts();
  SetMasked(false);
  host.link.Play(Milliseconds(6), {0x33});
  host.clock.Advance(Milliseconds(50));
  EXPECT_EQ(handlerRecord.deliveries, (std::vector<Delivery>{{0x33, Milliseconds(6)}}));
}

// The host's peer with a count of input it had to drop, as a link keeps one.
class DroppingLink final : public testing::ForwardingLink {
 public:
  using ForwardingLink::ForwardingLink;
  std::uint64_t InputLosses() override { return losses; }

  std::uint64_t losses = 0;
};

TEST_F(EmulatedBusTest, InputLostBelowThePortsIsReportedUntilTheNextDiscard) {
  DroppingLink& link = host.UseLink(std::make_unique<DroppingLink>(host.link));
  OpenInterface();
  const auto lostAfter = [this](const std::function<void()>& happening) {
    host.bus.DiscardInterfaceInput();
    happening();
    host.clock.Advance(Milliseconds(2));
    return host.bus.InterfaceInputLost();
  };
  EXPECT_FALSE(lostAfter([] {}));
  EXPECT_TRUE(lostAfter([&link] { ++link.losses; })) << "the link dropped input";
  EXPECT_FALSE(lostAfter([] {})) << "a loss before the discard is forgotten";
  // The handler cannot run: the interface's queue overruns.
  EXPECT_TRUE(lostAfter([this] {
    host.Device().SetFaults({.inputFasterThanWire = true});
    SetMasked(true);
    host.link.Play(host.clock.Now(), std::vector<std::uint8_t>(mpu401::InputQueueCapacity + 1));
  }));
}

}  // namespace
}  // namespace vostrika::platform
