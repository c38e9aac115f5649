// The transfer tests' machine: the test host with the port started, the primary
// buffer segment taken, a request file for the demo instrument in the current
// directory, and the instrument (or the host's scripted peer) behind the interface.
#pragma once

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "forwarding_link.h"
#include "midiport/start_midi_port.h"
#include "platform/instrument/demo_instrument.h"
#include "platform/links/scripted_link.h"
#include "platform/time/clock.h"
#include "settings/settings.h"
#include "store/dump_buffer.h"
#include "support/demo_evidence.h"
#include "support/test_host.h"

namespace vostrika::transfer {

using Bytes = std::vector<std::uint8_t>;

// Entries 2..5 of the pick list.
inline constexpr const char* DemoRequestFile =
    "; the demo instrument\r\n"
    "\"All voices\" F0 7D 10 01 F7\r\n"
    "\"One voice\" F0 7D 10 02 ASK VOICE F7\r\n"
    "\"Voices one by one\" CN 0 31 F0 7D 10 02 CV F7\r\n"
    "\"Bank with handshake\" F0 7D 10 03 F7\r\n";

inline const Bytes DemoAcknowledge{0xF0, 0x7D, 0x10, 0x7F, 0xF7};

// The host's scripted peer, with the time of every byte the interface sent it.
class TimedPeer final : public testing::ForwardingLink {
 public:
  explicit TimedPeer(platform::ScriptedLink& peer) : ForwardingLink(peer) {}
  bool Send(std::uint8_t byte) override {
    if (!Inner().Send(byte)) return false;
    sentAt.push_back(platform::Now());
    return true;
  }

  std::vector<platform::Instant> sentAt;
};

struct TransferHost {
  explicit TransferHost(bool withDemo = true, platform::DemoInstrumentSettings demoSettings = {}) {
    if (withDemo) {
      demo = &host.UseLink(std::make_unique<platform::DemoInstrument>(demoSettings));
    } else {
      peer = &host.UseLink(std::make_unique<TimedPeer>(host.link));
    }
    midiport::StartMidiPort();
    store::TakePrimarySegment();
    settings::Settings.Extension = "MEX";
    testing::WriteFile(host.Directory() / "vostrika.drq", DemoRequestFile);
  }

  // The bytes of a file in the current directory.
  Bytes FileBytes(const std::string& name) const {
    const std::string content = testing::ReadFile(host.Directory() / name);
    return {content.begin(), content.end()};
  }
  // The bytes the program sent to the instrument.
  Bytes Heard() const { return testing::HeardBytes(*demo); }
  // The bank as the instrument holds it now, as its voice messages.
  Bytes Bank() const { return testing::BankMessages(*demo); }
  // The dump in the buffer, in chain order.
  static Bytes Dump() {
    Bytes dump;
    for (const auto piece : store::ChainPieces())
      dump.insert(dump.end(), piece.begin(), piece.end());
    return dump;
  }

  // Milliseconds of virtual time at which the peer was sent each byte.
  std::vector<int> PeerTimesMs() const {
    std::vector<int> times;
    for (const platform::Instant at : peer->sentAt) {
      times.push_back(static_cast<int>(at / std::chrono::milliseconds(1)));
    }
    return times;
  }

  testing::TestHost host;
  platform::DemoInstrument* demo = nullptr;  // behind the interface, or
  TimedPeer* peer = nullptr;                 // the host's scripted link
};

// Data bytes below 80h, so that no F7 or FEh is among them.
inline Bytes Pattern(std::size_t count, std::size_t offset = 0) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>((i + offset) % 0x7F);
  return bytes;
}

// Large dumps from the host's scripted peer, in bursts that the interface takes faster
// than the wire: each burst lands in the ring at once, one a second from 100 ms on.
inline void PlayInBursts(testing::TestHost& host, const Bytes& bytes, std::size_t burst) {
  host.Device().SetFaults({.inputFasterThanWire = true});
  platform::Instant at = platform::Milliseconds(100);
  for (std::size_t offset = 0; offset < bytes.size();
       offset += burst, at += platform::Milliseconds(1000)) {
    const std::size_t count = std::min(burst, bytes.size() - offset);
    host.link.Play(at, Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                             bytes.begin() + static_cast<std::ptrdiff_t>(offset + count)));
  }
}

}  // namespace vostrika::transfer
