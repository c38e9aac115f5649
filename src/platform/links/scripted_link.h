// A test's peer on the MIDI side: it records every byte the interface sends and plays
// given bytes in at given times of its clock. It can stop reading (the interface's
// output then backs up) and can go away at a given time.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/links/midi_link.h"
#include "platform/links/wake_signal.h"

namespace vostrika::platform {

class ScriptedLink final : public MidiLink {
 public:
  explicit ScriptedLink(Clock& clock) : clock_(clock) {}

  // The bytes reach the interface's MIDI IN together at `at`; the wire spaces them.
  // Plays at equal times arrive in the order they were given.
  void Play(Instant at, std::vector<std::uint8_t> bytes);
  // Every byte the interface has sent, in order.
  std::vector<std::uint8_t> Sent() const;
  void ClearSent();
  // A peer that is not reading refuses bytes until it reads again.
  void SetReading(bool reading);
  // From `at` on the peer is gone: Connected() is false and plays from then on are lost.
  void CloseAt(Instant at);
  void Close() { CloseAt(clock_.Now()); }

  bool Send(std::uint8_t byte) override;
  void Receive(std::vector<std::uint8_t>& bytes, std::size_t most) override;
  // Drops what has been played until now; later plays still come.
  void DiscardInput() override;
  void WaitForInput(Instant deadline) override;
  Instant NextInputTime() override;
  bool Connected() override;
  void Interrupt() override { wake_.Wake(); }

 private:
  // A play and how much of it the interface has taken.
  struct Pending {
    std::vector<std::uint8_t> bytes;
    std::size_t taken = 0;
  };

  Instant NextInputTimeLocked() const;

  Clock& clock_;
  mutable std::mutex mutex_;
  std::multimap<Instant, Pending> plays_;
  std::vector<std::uint8_t> sent_;
  bool reading_ = true;
  Instant closesAt_ = Instant::max();
  WakeSignal wake_;
};

}  // namespace vostrika::platform
