#include <gtest/gtest.h>

#include <algorithm>

#include "devices/mouse.h"
#include "dialogs/receive_dump.h"
#include "midiport/input_ring.h"
#include "platform/dos/memory.h"
#include "platform/terminal/input.h"
#include "support/screen_at_each_key.h"
#include "transfer/receive_loop.h"
#include "transfer/transfer_host.h"

namespace vostrika::transfer {
namespace {

using namespace std::chrono_literals;
using namespace platform::keys;
using platform::Instant;

const Bytes BankRequest{0xF0, 0x7D, 0x10, 0x01, 0xF7};

bool ShowsBackground(const platform::ScreenModel& screen, int column1, int row1, int column2,
                     int row2) {
  for (int row = row1; row <= row2; ++row) {
    for (int column = column1; column <= column2; ++column) {
      const platform::Cell cell = screen.At(column, row);
      if (cell.character != 177 || cell.attribute != platform::Attribute(15, 1)) return false;
    }
  }
  return true;
}

TEST(ReceiveDump, CapturesTheWholeBankAndSavesItByteForByte) {
  TransferHost t;
  // A key typed after the one that ends the receive is discarded with it.
  t.host.input.Key(Down).Key(Enter).Key('x', 2s).Key('y', 2100ms).Text("BANK", 3s).Key(Enter);
  testing::ScreenAtEachKey screens(t.host.input);
  dialogs::ReceiveDump();

  EXPECT_EQ(t.Heard(), BankRequest);
  const Bytes bank = t.Bank();
  EXPECT_EQ(TransferHost::Dump(), bank);
  EXPECT_EQ(t.FileBytes("BANK.MEX"), bank);
  EXPECT_EQ(store::DumpBuffer.BufferLabel, "BANK.MEX");
  // The instrument's active sensing went out in between; the dump equals the bank above,
  // so none of it is in the dump.
  EXPECT_GE(t.demo->BytesDelivered(), bank.size() + 6);
  EXPECT_TRUE(t.host.input.Exhausted());

  // While receiving: the box, the running total and the hint.
  const platform::ScreenModel& receiving = screens.screens[2];  // as 'x' came
  EXPECT_EQ(receiving.TextAt(22, 12, 36), "Receiving Data. Processed 2272 bytes");
  EXPECT_EQ(receiving.TextAt(28, 25, 24), " Hit any key when ready ");
  EXPECT_EQ(receiving.At(18, 11).attribute, platform::Attribute(3, 1));
  // Afterwards the box and the hint are gone.
  EXPECT_TRUE(ShowsBackground(platform::Screen(), 10, 11, 62, 13));
  EXPECT_TRUE(ShowsBackground(platform::Screen(), 22, 25, 55, 25));
}

TEST(ReceiveDump, AsksForTheVoiceOfAnAskRequest) {
  TransferHost t;
  t.host.input.Key(Down).Key(Down).Key(Enter).Text("7").Key(Enter).Key('x', 1s).Key(Escape, 2s);
  testing::ScreenAtEachKey screens(t.host.input);
  dialogs::ReceiveDump();

  EXPECT_EQ(t.Heard(), (Bytes{0xF0, 0x7D, 0x10, 0x02, 0x07, 0xF7}));
  EXPECT_EQ(TransferHost::Dump(), platform::DemoVoiceMessage(7, t.demo->Voices()[7]));
  // The prompt on row 25 from column 25 in white on blue, the field after it.
  const platform::ScreenModel& asking = screens.screens[3];
  EXPECT_EQ(asking.TextAt(25, 25, 6), "VOICE ");
  EXPECT_EQ(asking.At(25, 25).attribute, platform::Attribute(15, 1));
  EXPECT_EQ(asking.At(31, 25).attribute, platform::Attribute(15, 4));
  // The save was cancelled: the dump stays, unnamed.
  EXPECT_EQ(store::DumpBuffer.BufferLabel, "<EMPTY>");
}

TEST(ReceiveDump, CapturesEveryVoiceOfACounterRequest) {
  TransferHost t;
  t.host.input.Key(Down).Key(Down).Key(Down).Key(Enter).Key('x', 4s).Key(Escape, 5s);
  dialogs::ReceiveDump();
  Bytes requests;
  for (std::uint8_t voice = 0; voice < platform::DemoVoiceCount; ++voice) {
    requests.insert(requests.end(), {0xF0, 0x7D, 0x10, 0x02, voice, 0xF7});
  }
  EXPECT_EQ(t.Heard(), requests);
  EXPECT_EQ(TransferHost::Dump(), t.Bank());
}

TEST(ReceiveDump, TheHandshakeBankCompletesOnlyWithTheAcknowledgeOn) {
  for (const bool ackEnabled : {true, false}) {
    SCOPED_TRACE(ackEnabled);
    TransferHost t;
    settings::Settings.AckEnabled = ackEnabled;
    settings::Settings.AckCommand = "F0 7D 10 7F F7";
    t.host.input.Key(Down).Key(Down).Key(Down).Key(Down).Key(Enter).Key('x', 8s).Key(Escape, 9s);
    dialogs::ReceiveDump();

    const Bytes bank = t.Bank();
    Bytes expectedHeard{0xF0, 0x7D, 0x10, 0x03, 0xF7};
    if (ackEnabled) {
      EXPECT_EQ(TransferHost::Dump(), bank);
      // An acknowledge after every F7 received.
      for (int voice = 0; voice < platform::DemoVoiceCount; ++voice) {
        expectedHeard.insert(expectedHeard.end(), DemoAcknowledge.begin(), DemoAcknowledge.end());
      }
    } else {
      EXPECT_EQ(TransferHost::Dump(),
                Bytes(bank.begin(), bank.begin() + platform::DemoVoiceMessageBytes));
    }
    EXPECT_EQ(t.Heard(), expectedHeard);
  }
}

// An instrument sending at the wire's pace: byte k reaches the interface at
// `first` + k x 320 us, as it comes off the instrument's wire.
void PlayAtTheWiresPace(platform::ScriptedLink& link, Instant first, const Bytes& bytes) {
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    link.Play(first + platform::mpu401::WireByteTime * static_cast<std::int64_t>(k), {bytes[k]});
  }
}

// Behind a slow stream the loop pauses 10 ms when fewer than ten bytes wait; once the
// instrument stops (it waits for its acknowledge), the last bytes of the block are taken
// at once, so the acknowledge follows the F7 by one pause, however long the block.
TEST(ReceiveDump, TheEndOfABlockIsAcknowledgedOnePauseAfterItsF7Arrived) {
  const Bytes voice = platform::DemoVoiceMessage(3, platform::FactoryVoice(3));
  const struct {
    const char* what;
    Bytes message;
    int acknowledgedAfterMs;
  } cases[] = {
      {"an F7 alone", {0xF7}, 10},
      {"three bytes", {0xF0, 0x01, 0xF7}, 10},
      // 71 bytes take 22.4 ms on the wire before the F7 comes.
      {"a whole voice message", voice, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TransferHost t(false);
    settings::Settings.AckEnabled = true;
    settings::Settings.AckCommand = "F6";
    PlayAtTheWiresPace(t.host.link, 200ms, c.message);
    t.host.input.Key(Enter).Key('x', 1s).Key(Escape, 2s);
    dialogs::ReceiveDump();
    EXPECT_EQ(TransferHost::Dump(), c.message);
    EXPECT_EQ(t.host.link.Sent(), Bytes{0xF6});
    EXPECT_EQ(t.PeerTimesMs(), std::vector<int>{200 + c.acknowledgedAfterMs});
  }
}

// An F7 inside a stream that goes on is answered one pause after it came in, as one
// at the end of a block is: the loop, which runs up to a pause behind such a stream,
// neither answers it sooner nor later.
TEST(ReceiveDump, AnF7InsideAStreamIsAcknowledgedOnePauseAfterItCameIn) {
  const Bytes voice = platform::DemoVoiceMessage(3, platform::FactoryVoice(3));
  const struct {
    const char* what;
    Bytes messageShape;  // sent back to back, 24 times
  } cases[] = {
      {"voice messages of 71 bytes", voice},
      {"messages of 10 bytes", {0xF0, 0x7D, 1, 2, 3, 4, 5, 6, 7, 0xF7}},
      {"messages of 40 bytes",
       [] {
         Bytes message(40, 0x11);
         message.front() = 0xF0;
         message.back() = 0xF7;
         return message;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TransferHost t(false);
    settings::Settings.AckEnabled = true;
    settings::Settings.AckCommand = "F6";
    Bytes stream;
    for (int i = 0; i < 24; ++i)
      stream.insert(stream.end(), c.messageShape.begin(), c.messageShape.end());
    PlayAtTheWiresPace(t.host.link, 200ms, stream);
    t.host.input.Key(Enter).Key('x', 2s).Key(Escape, 3s);
    dialogs::ReceiveDump();
    EXPECT_EQ(TransferHost::Dump(), stream);
    std::vector<Instant> expected;
    for (std::size_t k = 0; k < stream.size(); ++k) {
      if (stream[k] == 0xF7) expected.push_back(200ms + 320us * static_cast<long>(k) + 10ms);
    }
    EXPECT_EQ(t.peer->sentAt, expected);
  }
}

// Without acknowledges nothing waits on the input's timing: behind a stream slower
// than the wire every byte is taken as it comes, with no pause after it (the input
// gathers below the ring instead).
TEST(ReceiveDump, WithoutAcknowledgesEachByteIsTakenAsItComes) {
  TransferHost t(false);
  settings::Settings.AckEnabled = false;
  const Bytes stream{0xF0, 0x7D, 0x01, 0x02, 0xF7};
  std::vector<Instant> expected;
  for (std::size_t k = 0; k < stream.size(); ++k) {
    expected.push_back(200ms + 3ms * static_cast<long>(k));
    t.host.link.Play(expected.back(), {stream[k]});
  }
  midiport::ResetInputRing();
  std::vector<Instant> copiedAt;
  const ReceiveEnd end = RunReceiveLoop({[&](std::uint8_t) { copiedAt.push_back(platform::Now()); },
                                         [&] { return copiedAt.size() == stream.size(); },
                                         {}});
  EXPECT_EQ(end, ReceiveEnd::Stopped);
  EXPECT_EQ(TransferHost::Dump(), stream);
  EXPECT_EQ(copiedAt, expected);
}

// A pass of 1 ms, then the acknowledge with its whole 1 ms pause.
std::vector<int> EveryPass() {
  std::vector<int> times;
  for (int ms = 51; ms <= 100; ms += 2) times.push_back(ms);
  return times;
}

TEST(ReceiveDump, TimeOutAcknowledgesCountIdlePassesOfAboutAMillisecond) {
  const struct {
    const char* what;
    bool useTimeOut;
    bool ackEnabled;
    std::int16_t timeOutCount;
    std::vector<int> acknowledgedAtMs;
  } cases[] = {
      // Passes 11, 22, ...: each idle pass waits 1 ms, the acknowledge takes 1 ms more.
      {"count 10", true, true, 10, {61, 73, 85, 97}},
      {"count 20", true, true, 20, {71, 93}},
      {"count 0: every pass", true, true, 0, EveryPass()},
      {"count below 0: every pass", true, true, -5, EveryPass()},
      {"no acknowledge without AckEnabled", true, false, 10, {}},
      {"no time-out without UseTimeOut", false, true, 10, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TransferHost t(true, {.activeSensing = false});
    settings::Settings.UseTimeOut = c.useTimeOut;
    settings::Settings.AckEnabled = c.ackEnabled;
    settings::Settings.TimeOutCount = c.timeOutCount;
    settings::Settings.AckCommand = "F6";
    // The panel dump: nothing is sent and nothing comes, from 50 ms to 100 ms.
    t.host.input.Key(Enter, 50ms).Key('x', 100ms);
    dialogs::ReceiveDump();
    std::vector<int> acknowledged;
    for (const auto& heard : t.demo->Heard()) {
      EXPECT_EQ(heard.value, 0xF6);
      acknowledged.push_back(static_cast<int>(heard.at / 1ms));
    }
    EXPECT_EQ(acknowledged, c.acknowledgedAtMs);
  }
}

// On a real machine every wake-up comes a little late; the count still runs from the
// start of the idle time, so a time-out acknowledge keeps its time (here count 100:
// 101 ms after the input stopped, and the acknowledge's own millisecond), however many
// waits the idle time took.
TEST(ReceiveDump, TimeOutAcknowledgesKeepTheirTimeWhenWakeUpsComeLate) {
  TransferHost t(true, {.activeSensing = false});
  t.host.clock.SetLateWakeUps(150us);
  settings::Settings.UseTimeOut = true;
  settings::Settings.AckEnabled = true;
  settings::Settings.TimeOutCount = 100;
  settings::Settings.AckCommand = "F6";
  t.host.input.Key(Enter, 50ms).Key('x', 400ms);
  dialogs::ReceiveDump();
  std::vector<Instant> acknowledged;
  for (const auto& heard : t.demo->Heard()) acknowledged.push_back(heard.at);
  ASSERT_EQ(acknowledged.size(), 3u);
  EXPECT_GE(acknowledged[0], 151ms);
  EXPECT_LE(acknowledged[0], 151ms + 300us);
  for (std::size_t i = 1; i < acknowledged.size(); ++i) {
    EXPECT_GE(acknowledged[i] - acknowledged[i - 1], 102ms) << "acknowledge " << i;
    EXPECT_LE(acknowledged[i] - acknowledged[i - 1], 102ms + 500us) << "acknowledge " << i;
  }
}

TEST(ReceiveDump, AKeyBeforeAnyByteEndsItWithoutASave) {
  TransferHost t(true, {.activeSensing = false});
  t.host.input.Key(Enter).Key('x');
  dialogs::ReceiveDump();
  EXPECT_TRUE(store::BufferIsEmpty());
  EXPECT_EQ(store::DumpBuffer.BufferLabel, "<EMPTY>");
  EXPECT_TRUE(ShowsBackground(platform::Screen(), 10, 11, 62, 23));
  EXPECT_TRUE(ShowsBackground(platform::Screen(), 22, 25, 55, 25));
  EXPECT_TRUE(t.host.input.Exhausted());
}

TEST(ReceiveDump, EscInThePickEndsItWithTheOldDumpGone) {
  TransferHost t;
  store::DumpBuffer.ByteCount = 5;
  store::SetBufferLabel("OLD.MEX");
  t.host.input.Key(Down).Key(Escape);
  dialogs::ReceiveDump();
  EXPECT_TRUE(store::BufferIsEmpty());
  EXPECT_EQ(store::DumpBuffer.BufferLabel, "<EMPTY>");
  EXPECT_TRUE(t.Heard().empty());
  EXPECT_EQ(platform::Screen().RowText(12).find("Receiving"), std::string::npos);
}

TEST(ReceiveDump, AMissingRequestFileIsReported) {
  TransferHost t;
  std::filesystem::remove(t.host.Directory() / "vostrika.drq");
  t.host.input.Key(Enter);
  testing::ScreenAtEachKey screens(t.host.input);
  dialogs::ReceiveDump();
  ASSERT_EQ(screens.screens.size(), 1u);
  EXPECT_EQ(screens.screens[0].TextAt(22, 24, 39), " VOSTRIKA.DRQ not in current directory ");
  EXPECT_TRUE(store::BufferIsEmpty());
}

TEST(ReceiveDump, InputFromBeforeTheRequestIsDropped) {
  TransferHost t(false);
  t.host.link.Play(10ms, Pattern(30, 100));
  t.host.link.Play(200ms, {0xF0, 0x01, 0x02, 0xF7});
  t.host.input.Key(Enter, 100ms).Key('x', 1s).Key(Escape, 2s);
  dialogs::ReceiveDump();
  EXPECT_EQ(TransferHost::Dump(), (Bytes{0xF0, 0x01, 0x02, 0xF7}));
}

TEST(ReceiveDump, AMouseButtonEndsItLikeAKey) {
  TransferHost t;
  devices::StartMouse();
  t.host.input.Key(Down)
      .Key(Enter)
      .Buttons(platform::buttons::Left, 2s)
      .Buttons(0, 2100ms)
      .Text("MOUSE", 3s)
      .Key(Enter);
  dialogs::ReceiveDump();
  EXPECT_EQ(t.FileBytes("MOUSE.MEX"), t.Bank());
}

// The ring wraps at 65000, and the bytes waiting are counted across the wrap: a block
// that ends just after it is acknowledged one pause after its F7 arrived, as anywhere
// else. The first part of the dump is taken long before the burst comes.
TEST(ReceiveDump, BytesWaitingAcrossTheRingsWrapStillEarnThePause) {
  const struct {
    const char* what;
    std::size_t bytesBefore;
    Bytes burst;  // arrives at once at 3 s
  } cases[] = {
      {"three bytes wait behind the ring's last but one", 64998, {0x01, 0xF7, 0xF0, 0x02}},
      {"the F7 lands at the ring's first position", 65000, {0xF7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TransferHost t(false);
    settings::Settings.AckEnabled = true;
    settings::Settings.AckCommand = "F6";
    Bytes dump = Pattern(c.bytesBefore);
    dump.front() = 0xF0;
    PlayInBursts(t.host, dump, 50000);
    t.host.link.Play(3s, c.burst);
    dump.insert(dump.end(), c.burst.begin(), c.burst.end());
    t.host.input.Key(Enter).Key('x', 4s).Key(Escape, 5s);
    dialogs::ReceiveDump();
    EXPECT_TRUE(TransferHost::Dump() == dump) << "the dump differs from what was sent";
    EXPECT_EQ(t.PeerTimesMs(), std::vector<int>{3010});
  }
}

TEST(ReceiveDump, GrowsSegmentBySegmentAndSavesTheDumpInOrder) {
  const struct {
    std::size_t bytes;
    int currentSegment;
    std::uint16_t byteCount;
  } cases[] = {
      {65000, 0, 65000}, {65001, 1, 1}, {130001, 2, 1}, {200000, 3, 5000}, {260000, 3, 65000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    TransferHost t(false);
    const Bytes dump = Pattern(c.bytes);
    PlayInBursts(t.host, dump, 50000);
    t.host.input.Key(Enter).Key('x', 10s).Text("BIG", 11s).Key(Enter);
    testing::ScreenAtEachKey screens(t.host.input);
    dialogs::ReceiveDump();
    EXPECT_EQ(store::DumpBuffer.CurrentSegment, c.currentSegment);
    EXPECT_EQ(store::DumpBuffer.ByteCount, c.byteCount);
    EXPECT_EQ(store::TotalBytes(), c.bytes);
    const std::string total = std::to_string(c.bytes) + " bytes";
    EXPECT_EQ(screens.screens[1].TextAt(48, 12, static_cast<int>(total.size())), total);
    EXPECT_TRUE(t.FileBytes("BIG.MEX") == dump) << "the saved file differs from what was sent";
  }
}

TEST(ReceiveDump, The260001stByteIsTooMuch) {
  TransferHost t(false);
  const Bytes dump = Pattern(260001);
  PlayInBursts(t.host, dump, 50000);
  t.host.input.Key(Enter).Key('x', 10s);
  testing::ScreenAtEachKey screens(t.host.input);
  dialogs::ReceiveDump();
  ASSERT_EQ(screens.screens.size(), 2u) << "the message, and no save prompt after it";
  EXPECT_EQ(screens.screens[1].TextAt(19, 12, 44), " AAAARRGG.......  This is TOO MUCH for me ! ");
  EXPECT_EQ(screens.screens[1].At(19, 12).attribute, platform::Attribute(14, 4));
  EXPECT_EQ(store::DumpBuffer.CurrentSegment, 0);
  EXPECT_EQ(store::DumpBuffer.ByteCount, 1);
  for (int slot = 1; slot < store::SegmentSlots; ++slot) EXPECT_FALSE(store::DumpBuffer.Slot(slot));
  EXPECT_EQ(store::DumpBuffer.Slot(0)->front(), dump.front());
  EXPECT_TRUE(ShowsBackground(platform::Screen(), 18, 11, 62, 13));
  EXPECT_TRUE(ShowsBackground(platform::Screen(), 22, 25, 55, 25));
}

TEST(ReceiveDump, ASegmentThatCannotBeHadEndsItLikeTheOverflow) {
  TransferHost t(false);
  platform::SetLargestFreeBlockForTesting(store::SegmentSize - 1);
  PlayInBursts(t.host, Pattern(65001), 50000);
  t.host.input.Key(Enter).Key('x', 10s);
  testing::ScreenAtEachKey screens(t.host.input);
  dialogs::ReceiveDump();
  ASSERT_EQ(screens.screens.size(), 2u);
  EXPECT_NE(screens.screens[1].RowText(12).find("No memory left for more of this dump !"),
            std::string::npos);
  EXPECT_EQ(store::DumpBuffer.CurrentSegment, 0);
  EXPECT_EQ(store::DumpBuffer.ByteCount, 1);
  EXPECT_FALSE(store::DumpBuffer.Slot(1));
}

// The receive ended with the overrun message: no save prompt after it (the keys meant
// for one are left), nothing in the buffer, no OK.MEX.
void ExpectDumpLost(const testing::ScreenAtEachKey& screens, const TransferHost& t) {
  ASSERT_EQ(screens.screens.size(), 2u) << "the message, and no save prompt after it";
  EXPECT_NE(screens.screens[1].RowText(12).find("Data came in too fast: dump lost !"),
            std::string::npos);
  EXPECT_TRUE(store::BufferIsEmpty());
  EXPECT_FALSE(std::filesystem::exists(t.host.Directory() / "OK.MEX"));
}

TEST(ReceiveDump, ARingOverrunLosesTheDumpWithAMessage) {
  for (const std::size_t burst : {std::size_t{64999}, std::size_t{65000}}) {
    SCOPED_TRACE(burst);
    TransferHost t(false);
    t.host.Device().SetFaults({.inputFasterThanWire = true});
    // The loop has taken the first ten bytes when the burst lands at once.
    const Bytes first = Pattern(10);
    const Bytes rest = Pattern(burst, 10);
    t.host.link.Play(100ms, first);
    t.host.link.Play(1s, rest);
    t.host.input.Key(Enter).Key('x', 5s).Text("OK", 6s).Key(Enter);
    testing::ScreenAtEachKey screens(t.host.input);
    const bool overrun = burst >= midiport::InputRingSize;
    if (overrun) {
      dialogs::ReceiveDump();
      ExpectDumpLost(screens, t);
    } else {
      dialogs::ReceiveDump();
      Bytes dump = first;
      dump.insert(dump.end(), rest.begin(), rest.end());
      EXPECT_TRUE(t.FileBytes("OK.MEX") == dump);
    }
  }
}

// A byte lost on its way to the ring (a link's full buffer, an overrun its system
// reported) loses the dump as a ring overrun does; a loss while no receive ran is
// forgotten when the next one starts.
TEST(ReceiveDump, InputLostOnItsWayToTheRingLosesTheDumpWithAMessage) {
  class LosingLink final : public testing::ForwardingLink {
   public:
    LosingLink(platform::MidiLink& inner, Instant lossAt)
        : ForwardingLink(inner), lossAt_(lossAt) {}
    std::uint64_t InputLosses() override { return platform::Now() >= lossAt_ ? 1 : 0; }

   private:
    Instant lossAt_;
  };
  for (const bool duringReceive : {false, true}) {
    SCOPED_TRACE(duringReceive ? "during the receive" : "before it");
    TransferHost t(false);
    t.host.UseLink(std::make_unique<LosingLink>(t.host.link, duringReceive ? 1500ms : 50ms));
    const Bytes dump = Pattern(3000);  // at the wire rate from 1 s to about 2 s
    t.host.link.Play(1s, dump);
    t.host.input.Key(Enter).Key('x', 5s).Text("OK", 6s).Key(Enter);
    testing::ScreenAtEachKey screens(t.host.input);
    t.host.clock.Advance(100ms);
    dialogs::ReceiveDump();
    if (duringReceive) {
      ExpectDumpLost(screens, t);
    } else {
      EXPECT_EQ(t.FileBytes("OK.MEX"), dump);
    }
  }
}

}  // namespace
}  // namespace vostrika::transfer
