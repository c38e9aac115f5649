#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/instrument/demo_instrument.h"
#include "platform/time/virtual_clock.h"

namespace vostrika::platform {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t ActiveSensing = 0xFE;
const Bytes BankRequest{0xF0, 0x7D, 0x10, 0x01, 0xF7};
const Bytes HandshakeBankRequest{0xF0, 0x7D, 0x10, 0x03, 0xF7};
const Bytes Acknowledge{0xF0, 0x7D, 0x10, 0x7F, 0xF7};
const Instant WireByteTime = 320us;

struct Arrival {
  std::uint8_t value;
  Instant at;
};

// The instrument alone on a virtual clock: what the test sends, and what arrives
// from it, byte by byte at the time each one reaches the interface.
class DemoInstrumentTest : public ::testing::Test {
 protected:
  DemoInstrumentTest() { InstallClock(clock); }

  // The demo as --port= opens it, options and all; a refusal fails the test (GoogleTest
  // reports the exception) rather than leaving a null reference behind.
  DemoInstrument& Opened(std::string_view portArgument) {
    std::string error;
    opened = OpenDemoInstrument(portArgument, error);
    auto* demo = dynamic_cast<DemoInstrument*>(opened.get());
    if (demo == nullptr) throw std::runtime_error("the demo did not open: " + error);
    return *demo;
  }

  void Send(DemoInstrument& demo, const Bytes& bytes) {
    for (const std::uint8_t byte : bytes) EXPECT_TRUE(demo.Send(byte));
  }
  // Runs the clock to `until`, collecting every byte as it arrives.
  std::vector<Arrival> RunUntil(DemoInstrument& demo, Instant until) {
    std::vector<Arrival> arrivals;
    for (;;) {
      const Instant next = demo.NextInputTime();
      if (next > until) break;
      clock.Advance(next - clock.Now());
      Bytes bytes;
      demo.Receive(bytes, 4096);
      for (const std::uint8_t byte : bytes) arrivals.push_back({byte, clock.Now()});
    }
    clock.Advance(until - clock.Now());
    return arrivals;
  }
  static Bytes Values(const std::vector<Arrival>& arrivals, bool withSensing = false) {
    Bytes values;
    for (const Arrival& arrival : arrivals) {
      if (withSensing || arrival.value != ActiveSensing) values.push_back(arrival.value);
    }
    return values;
  }
  static Bytes Bank(const std::array<DemoVoice, DemoVoiceCount>& voices) {
    Bytes bank;
    for (int voice = 0; voice < DemoVoiceCount; ++voice) {
      const Bytes message = DemoVoiceMessage(voice, voices[static_cast<std::size_t>(voice)]);
      bank.insert(bank.end(), message.begin(), message.end());
    }
    return bank;
  }

  VirtualClock clock;
  std::unique_ptr<MidiLink> opened;
};

TEST_F(DemoInstrumentTest, AnswersTheBankRequestWithThirtyTwoVoiceMessagesAtTheWireRate) {
  DemoInstrument demo;
  Send(demo, BankRequest);
  const Instant asked = clock.Now();
  const std::vector<Arrival> arrivals = RunUntil(demo, 2s);
  const Bytes bank = Values(arrivals);
  ASSERT_EQ(bank.size(), DemoVoiceCount * DemoVoiceMessageBytes);
  EXPECT_EQ(bank, Bank(demo.Voices()));

  std::vector<Arrival> data;
  std::copy_if(arrivals.begin(), arrivals.end(), std::back_inserter(data),
               [](const Arrival& a) { return a.value != ActiveSensing; });
  EXPECT_EQ(data.front().at, asked + DemoReplyLatency + WireByteTime);
  for (std::size_t i = 1; i < data.size(); ++i) {
    ASSERT_GE(data[i].at - data[i - 1].at, WireByteTime) << "byte " << i;
  }
  // Two active-sensing bytes fall inside the 727 ms of the bank.
  EXPECT_EQ(data.back().at, data.front().at + WireByteTime * (bank.size() - 1 + 2));
}

TEST_F(DemoInstrumentTest, EachVoiceMessageCarriesANameParametersAndAChecksum) {
  DemoInstrument demo;
  for (int voice = 0; voice < DemoVoiceCount; ++voice) {
    SCOPED_TRACE(voice);
    Send(demo, {0xF0, 0x7D, 0x10, 0x02, static_cast<std::uint8_t>(voice), 0xF7});
    const Bytes message = Values(RunUntil(demo, clock.Now() + 100ms));
    ASSERT_EQ(message.size(), DemoVoiceMessageBytes);
    EXPECT_EQ(Bytes(message.begin(), message.begin() + 5),
              (Bytes{0xF0, 0x7D, 0x10, 0x40, static_cast<std::uint8_t>(voice)}));
    EXPECT_EQ(message.back(), 0xF7);
    const std::span<const std::uint8_t> data(message.data() + 5, DemoVoiceDataBytes);
    EXPECT_TRUE(std::all_of(data.begin(), data.end(), [](std::uint8_t b) { return b < 0x80; }));
    EXPECT_TRUE(std::all_of(data.begin(), data.begin() + DemoVoiceNameLength,
                            [](std::uint8_t b) { return b >= 0x20 && b < 0x7F; }));
    unsigned sum = message[5 + DemoVoiceDataBytes];
    for (const std::uint8_t b : data) sum += b;
    EXPECT_EQ(sum & 0x7F, 0u) << "data and checksum add up to a multiple of 128";
  }
  // Every voice is a voice of its own.
  const auto voices = demo.Voices();
  EXPECT_EQ(std::adjacent_find(voices.begin(), voices.end()), voices.end());
}

TEST_F(DemoInstrumentTest, IgnoresWhatIsNotARequestForIt) {
  const Bytes ignored[] = {
      {0xF0, 0x7D, 0x11, 0x01, 0xF7},        // another device
      {0xF0, 0x43, 0x10, 0x01, 0xF7},        // another manufacturer
      {0xF0, 0x7D, 0x10, 0x02, 0x20, 0xF7},  // no voice 20h
      {0xF0, 0x7D, 0x10, 0x01, 0x00, 0xF7},  // a bank request with a byte too many
      {0xF0, 0x7D, 0x10, 0x90, 0x01, 0xF7},  // a status byte breaks the message
      {0x7D, 0x10, 0x01, 0xF7},              // no F0
  };
  for (const Bytes& bytes : ignored) {
    DemoInstrument demo({.activeSensing = false});
    Send(demo, bytes);
    EXPECT_TRUE(RunUntil(demo, clock.Now() + 2s).empty());
  }
}

TEST_F(DemoInstrumentTest, SendsActiveSensingEvery300MillisecondsUnlessQuiet) {
  DemoInstrument demo;
  const Instant start = clock.Now();
  // The instrument starts at its first use.
  EXPECT_EQ(demo.NextInputTime(), start + DemoActiveSensingInterval + WireByteTime);
  const std::vector<Arrival> arrivals = RunUntil(demo, start + 3001ms);
  ASSERT_EQ(arrivals.size(), 10u);
  for (std::size_t i = 0; i < arrivals.size(); ++i) {
    EXPECT_EQ(arrivals[i].value, ActiveSensing);
    EXPECT_EQ(arrivals[i].at, start + DemoActiveSensingInterval * (i + 1) + WireByteTime);
  }
  DemoInstrument& quiet = Opened("demo:quiet");
  EXPECT_EQ(quiet.NextInputTime(), Instant::max());
  EXPECT_TRUE(RunUntil(quiet, clock.Now() + 3s).empty());
}

TEST_F(DemoInstrumentTest, TheHandshakeBankWaitsForEachAcknowledge) {
  DemoInstrument demo({.activeSensing = false});
  const auto voices = demo.Voices();
  Send(demo, HandshakeBankRequest);
  Bytes received;
  for (int voice = 0; voice < DemoVoiceCount; ++voice) {
    SCOPED_TRACE(voice);
    // One voice message, then nothing until the acknowledge, however long (< 2 s) it takes.
    const Bytes message = Values(RunUntil(demo, clock.Now() + 1900ms));
    EXPECT_EQ(message, DemoVoiceMessage(voice, voices[static_cast<std::size_t>(voice)]));
    received.insert(received.end(), message.begin(), message.end());
    Send(demo, Acknowledge);
  }
  EXPECT_EQ(received, Bank(voices));
  EXPECT_TRUE(RunUntil(demo, clock.Now() + 5s).empty()) << "the dump is complete";
}

TEST_F(DemoInstrumentTest, TheHandshakeBankEndsWhenNoAcknowledgeComesWithinTwoSeconds) {
  DemoInstrument demo({.activeSensing = false});
  Send(demo, HandshakeBankRequest);
  const std::vector<Arrival> first = RunUntil(demo, clock.Now() + 100ms);
  ASSERT_EQ(Values(first).size(), DemoVoiceMessageBytes);
  // The acknowledge comes just too late.
  clock.Advance(first.back().at + DemoHandshakeTimeout + 1ms - clock.Now());
  Send(demo, Acknowledge);
  EXPECT_TRUE(RunUntil(demo, clock.Now() + 5s).empty());
  // A new request starts a new dump.
  Send(demo, HandshakeBankRequest);
  EXPECT_EQ(Values(RunUntil(demo, clock.Now() + 100ms)).size(), DemoVoiceMessageBytes);
}

TEST_F(DemoInstrumentTest, StoresAVoiceMessageSentToItAndRefusesABrokenOne) {
  DemoInstrument demo({.activeSensing = false});
  DemoVoice voice = FactoryVoice(5);
  voice[0] = 'Z';
  Bytes good = DemoVoiceMessage(9, voice);
  good.insert(good.begin() + 20, ActiveSensing);  // real-time bytes may come in between
  Bytes badChecksum = DemoVoiceMessage(10, voice);
  badChecksum[badChecksum.size() - 2] ^= 0x01;
  Bytes badLength = DemoVoiceMessage(11, voice);
  badLength.erase(badLength.begin() + 30);
  Send(demo, good);
  Send(demo, badChecksum);
  Send(demo, badLength);
  EXPECT_EQ(demo.VoicesStored(), 1);
  EXPECT_EQ(demo.VoiceMessagesRefused(), 2);
  EXPECT_EQ(demo.Voices()[9], voice);
  EXPECT_EQ(demo.Voices()[10], FactoryVoice(10));
  EXPECT_EQ(demo.Voices()[11], FactoryVoice(11));
  // What it was sent is kept, every byte with its time.
  const auto heard = demo.Heard();
  ASSERT_EQ(heard.size(), good.size() + badChecksum.size() + badLength.size());
  EXPECT_EQ(heard.front().value, 0xF0);
  EXPECT_EQ(heard[20].value, ActiveSensing);
}

// As a real instrument does: to a request for every device (7F) or for its own, the
// reply with its maker's ID and its codes; to any other, nothing.
TEST_F(DemoInstrumentTest, AnswersTheIdentityRequestForEveryDeviceOrItsOwn) {
  const Bytes reply{0xF0, 0x7E, 0x10, 0x06, 0x02, 0x7D, 0x01, 0x00,
                    0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF7};
  const struct {
    Bytes request;
    bool answered;
  } cases[] = {
      {{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, true},
      {{0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7}, true},
      {{0xF0, 0x7E, 0x11, 0x06, 0x01, 0xF7}, false},        // another device
      {{0xF0, 0x7E, 0x7F, 0x06, 0x02, 0xF7}, false},        // not a request
      {{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0x00, 0xF7}, false},  // a byte too many
      {{0xF0, 0x7F, 0x7F, 0x06, 0x01, 0xF7}, false},        // real-time, not general information
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::PrintToString(k.request));
    DemoInstrument demo({.activeSensing = false});
    Send(demo, k.request);
    const Instant asked = clock.Now();
    const std::vector<Arrival> arrivals = RunUntil(demo, clock.Now() + 1s);
    EXPECT_EQ(Values(arrivals), k.answered ? reply : Bytes{});
    if (k.answered) {
      EXPECT_EQ(arrivals.front().at, asked + DemoReplyLatency + WireByteTime);
    }
  }
}

TEST_F(DemoInstrumentTest, TheFastSettingHasEveryByteReadyAtOnce) {
  DemoInstrument& demo = Opened("demo:fast,quiet");
  Send(demo, BankRequest);
  const std::vector<Arrival> arrivals = RunUntil(demo, 1s);
  ASSERT_EQ(arrivals.size(), DemoVoiceCount * DemoVoiceMessageBytes);
  EXPECT_EQ(arrivals.front().at, DemoReplyLatency);
  EXPECT_EQ(arrivals.back().at, DemoReplyLatency);
}

// An interface that looks seldom (a receive gathering its input) finds the bytes that
// waited dated when they came off the wire, not when it looked: the interface dates what
// it takes from there, and would otherwise hold the rest back as not yet arrived.
TEST_F(DemoInstrumentTest, BytesNotYetTakenKeepTheTimeTheyArrived) {
  DemoInstrument& demo = Opened("demo:quiet");
  Send(demo, BankRequest);
  const Instant firstArrival = clock.Now() + DemoReplyLatency + WireByteTime;
  clock.Advance(200ms);
  EXPECT_EQ(demo.NextInputTime(), firstArrival);
  Bytes taken;
  demo.Receive(taken, 100);
  ASSERT_EQ(taken.size(), 100u);
  EXPECT_EQ(demo.NextInputTime(), firstArrival + WireByteTime * 100);
}

TEST_F(DemoInstrumentTest, TheProgramsDemoKeepsNothingOfWhatItHears) {
  DemoInstrument& demo = Opened("demo");
  // A dump sent back still reaches its voices; only the record of the bytes is not kept.
  DemoVoice voice = FactoryVoice(3);
  voice[0] = 'Z';
  Send(demo, DemoVoiceMessage(3, voice));
  RunUntil(demo, 1s);
  EXPECT_EQ(demo.Voices()[3], voice);
  EXPECT_TRUE(demo.Heard().empty());
}

TEST(OpenDemoInstrument, TakesItsOptionsAndRefusesOthers) {
  std::string error;
  EXPECT_NE(OpenDemoInstrument("demo", error), nullptr);
  EXPECT_NE(OpenDemoInstrument("demo:fast,quiet", error), nullptr);
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(OpenDemoInstrument("demo:slow", error), nullptr);
  EXPECT_NE(error.find("slow"), std::string::npos);
}

}  // namespace
}  // namespace vostrika::platform
