// What the interface's MIDI side is wired to: the demo instrument, a raw device or
// pseudo-terminal, an ALSA or JACK port, nothing, or a test's scripted peer.
// The emulated MPU-401 sends through Send and fills its input from Receive.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/time/clock.h"

namespace vostrika::platform {

// When the bytes that a link hands to the system one call each left, for LastSendTime.
// A byte reaches the system somewhere inside its call. A call on time reaches it at
// once, so the time the call began counts, and the system's work on the byte does not.
// A call that took longer than the shortest seen so far by more than `SentByteSlack`
// was held up on its way in (as a busy machine does to a thread now and then), and its
// byte counts as gone no sooner than that shortest call before the call ended; so bytes
// paced from these times reach the system never closer together than their pause less
// the slack. The two times are read right around the call, which alone is between them.
inline constexpr Instant SentByteSlack = std::chrono::microseconds(10);

class DepartureTimes {
 public:
  Instant Of(Instant callBegan, Instant callEnded) {
    shortestCall_ = std::min(shortestCall_, callEnded - callBegan);
    return std::max(callBegan, callEnded - shortestCall_ - SentByteSlack);
  }

 private:
  Instant shortestCall_ = Instant::max();
};

class MidiLink {
 public:
  virtual ~MidiLink() = default;
  // Offers one byte for MIDI OUT. False when the link cannot take it now; the
  // interface keeps it and offers it again.
  virtual bool Send(std::uint8_t byte) = 0;
  // For a link that hands each byte to the system as it takes it: when it did so with
  // the byte Send took last (DepartureTimes). Nothing for other links: their bytes leave
  // when Send returns.
  virtual std::optional<Instant> LastSendTime() { return std::nullopt; }
  // Appends at most `most` of the bytes that have arrived from MIDI IN, without
  // waiting. The rest stays where it is (the link's own buffer, or the system's), so
  // a peer faster than the interface is held back rather than taken in.
  virtual void Receive(std::vector<std::uint8_t>& bytes, std::size_t most) = 0;
  // Drops every byte that has arrived and not been taken, also what the system holds
  // for the link: what comes next is what the peer sends from now on.
  virtual void DiscardInput() = 0;
  // How much input had to be dropped before Receive could take it (a full buffer, an
  // overrun the system reported), since the link opened: bytes, or events for a link
  // that carries messages. Never goes down; safe from any thread.
  virtual std::uint64_t InputLosses() { return 0; }
  // Blocks the interrupt thread until input may have arrived or the deadline passes.
  virtual void WaitForInput(Instant deadline) = 0;
  // When the link next has a byte to deliver, for links that run on the installed
  // clock (the demo instrument, scripted peers); Instant::max() when not known.
  virtual Instant NextInputTime() { return Instant::max(); }
  // False once nothing is behind the interface any more (never was, or went away).
  virtual bool Connected() = 0;
  // Wakes a WaitForInput in progress (at shutdown).
  virtual void Interrupt() {}
};

}  // namespace vostrika::platform
