// The JACK link in the real program's machine: the real clock, the emulated interface
// wired to the link, its interrupt thread and the port driver, against a peer client on
// a JACK server of the benchmark's own (jackd, synchronous, dummy driver, 48000 Hz,
// 256 frames). xruns = cycles the server reported late (goal 0).
//
//   send:    a 65,000-byte dump (500 messages of 130 bytes) through SendMidiByte to the
//            peer. ratio = measured duration / nominal schedule (1 ms a byte, plus the
//            40 ms block delay after each F7; goal at most 1.01), late_ms = how much
//            longer than nominal it took, lost = bytes the peer did not receive as sent
//            (goal 0).
//   receive: a 260,000-byte dump played by the peer, paced at the MIDI wire rate, read
//            from the input ring as the receive loop reads it. bytes_per_second as it
//            came in, lost = bytes that did not reach the ring as played (goal 0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "jack_peer.h"
#include "jack_server.h"
#include "link_traffic.h"
#include "midiport/input_ring.h"
#include "midiport/send_midi_byte.h"
#include "midiport/send_pacing.h"
#include "platform/dos/program_end.h"
#include "platform/links/jack_link.h"
#include "platform/time/clock.h"
#include "real_machine.h"
#include "send_schedule.h"

namespace {

using namespace vostrika;

constexpr int BlockDelayMs = 40;
constexpr std::size_t SendMessages = 500;
constexpr std::size_t SendMessageBytes = 130;
constexpr std::size_t ReceiveBytes = 260'000;
constexpr std::size_t ReceiveMessageBytes = 4104;
constexpr int WireBytesPerSecond = 3125;
constexpr auto Quiet = std::chrono::seconds(3);
constexpr const char* PeerName = "vostrika-bench-peer";

std::vector<std::uint8_t> MessagesOf(std::size_t total, std::size_t each) {
  std::vector<std::uint8_t> bytes;
  for (int seed = 0; bytes.size() < total; ++seed) {
    const std::size_t rest = total - bytes.size();
    const auto message = testing::ExclusiveMessage(rest < 2 * each ? rest : each, seed);
    bytes.insert(bytes.end(), message.begin(), message.end());
  }
  return bytes;
}

double Seconds(platform::Instant span) {
  return std::chrono::duration<double>(span).count();
}

// The server, the peer, and the program's machine on a JACK link to the peer.
class Machine {
 public:
  Machine(testing::JackPeerSettings peerSettings, std::string& problem) {
    if (!testing::JackServer::Installed()) {
      problem = "jackd is not installed (Debian jackd2)";
      return;
    }
    if (!server_.Start(testing::UniqueServerName("bench"))) {
      problem = server_.Problem();
      return;
    }
    server_.Use();
    if (!peer_.Open(PeerName, peerSettings, problem)) return;
    link_ = platform::JackLink::Open(std::string("jack:") + PeerName, problem);
    if (!link_) return;
    machine_.Start(*link_, {.blockDelayMs = BlockDelayMs});
  }
  // Before the link goes.
  ~Machine() { machine_.Stop(); }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  bool Ready() const { return machine_.Started(); }
  testing::JackPeer& Peer() { return peer_; }
  platform::JackLink& Link() { return *link_; }

 private:
  // Made first: the threads started after it inherit its fine timer slack.
  bench::RealMachine machine_;
  testing::JackServer server_;
  testing::JackPeer peer_;
  std::unique_ptr<platform::JackLink> link_;
};

std::size_t MatchingPrefix(const std::vector<std::uint8_t>& want,
                           const std::vector<std::uint8_t>& got) {
  std::size_t index = 0;
  while (index < want.size() && index < got.size() && want[index] == got[index]) ++index;
  return index;
}

void SendDumpOf65000Bytes(benchmark::State& state) {
  std::string problem;
  Machine machine({}, problem);
  if (!machine.Ready()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  const std::vector<std::uint8_t> bytes =
      MessagesOf(SendMessages * SendMessageBytes, SendMessageBytes);
  double measuredS = 0;
  for (auto _ : state) {
    const platform::Instant start = platform::Now();
    try {
      for (const std::uint8_t byte : bytes)
        midiport::SendMidiByte(midiport::send_kind::MidiData, byte);
    } catch (const platform::HaltRequest&) {
      state.SkipWithError("the interface refused a byte");
      return;
    }
    measuredS = Seconds(platform::Now() - start);
    state.SetIterationTime(measuredS);
  }
  const auto received = machine.Peer().WaitForReceived(bytes.size(), Quiet);
  const double nominalS = bench::NominalSendSeconds(bytes, BlockDelayMs);
  state.counters["ratio"] = measuredS / nominalS;
  state.counters["nominal_s"] = nominalS;
  state.counters["measured_s"] = measuredS;
  state.counters["late_ms"] = (measuredS - nominalS) * 1000.0;
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["lost"] = static_cast<double>(bytes.size() - MatchingPrefix(bytes, received));
  state.counters["largest_event"] = static_cast<double>(machine.Peer().LargestEventReceived());
  state.counters["xruns"] = static_cast<double>(machine.Peer().Xruns());
}

// Takes what the interrupt stores in the ring, as the receive loop does, until `count`
// bytes have come or none has come for a while.
struct RingReading {
  std::vector<std::uint8_t> bytes;
  platform::Instant first{0};
  platform::Instant last{0};
  bool overrun = false;
};

RingReading ReadRing(std::size_t count) {
  RingReading reading;
  std::uint16_t position = 0;
  platform::Instant lastGrowth = platform::Now();
  while (reading.bytes.size() < count && platform::Now() - lastGrowth < Quiet) {
    const std::uint16_t written = midiport::InputRing.writeIndex.load(std::memory_order_acquire);
    const platform::Instant now = platform::Now();
    if (written != position) {
      if (reading.bytes.empty()) reading.first = now;
      reading.last = lastGrowth = now;
    }
    while (position != written) {
      position = position == midiport::InputRingSize ? 1 : static_cast<std::uint16_t>(position + 1);
      reading.bytes.push_back(midiport::InputRing.At(position));
    }
    if (midiport::InputRing.storedSinceReset.load() >
        reading.bytes.size() + midiport::InputRingSize) {
      reading.overrun = true;
    }
    platform::Delay(1);
  }
  return reading;
}

void ReceiveDumpOf260000Bytes(benchmark::State& state) {
  std::string problem;
  Machine machine({.bytesPerSecond = WireBytesPerSecond, .eventBytes = 256}, problem);
  if (!machine.Ready()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  const std::vector<std::uint8_t> bytes = MessagesOf(ReceiveBytes, ReceiveMessageBytes);
  RingReading reading;
  for (auto _ : state) {
    midiport::ResetInputRing();
    machine.Peer().Play(bytes);
    reading = ReadRing(bytes.size());
    state.SetIterationTime(Seconds(reading.last - reading.first));
  }
  const double spanS = Seconds(reading.last - reading.first);
  state.counters["bytes_per_second"] =
      spanS > 0 ? static_cast<double>(reading.bytes.size()) / spanS : 0;
  state.counters["peer_bytes_per_second"] = WireBytesPerSecond;
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["lost"] = static_cast<double>(bytes.size() - MatchingPrefix(bytes, reading.bytes));
  state.counters["link_lost"] = static_cast<double>(machine.Link().InputLosses());
  state.counters["ring_overrun"] = reading.overrun ? 1 : 0;
  state.counters["xruns"] = static_cast<double>(machine.Peer().Xruns());
}

// One run each: a run is a minute or more of real time by its nature.
BENCHMARK(SendDumpOf65000Bytes)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(ReceiveDumpOf260000Bytes)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
