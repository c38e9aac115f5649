// What the interface's MIDI side is wired to: the demo instrument, a raw device or
// pseudo-terminal, an ALSA or JACK port, nothing, or a test's scripted peer.
// The emulated MPU-401 sends through Send and fills its input from Receive.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/time/clock.h"

namespace vostrika::platform {

class MidiLink {
 public:
  virtual ~MidiLink() = default;
  // Offers one byte for MIDI OUT. False when the link cannot take it now; the
  // interface keeps it and offers it again.
  virtual bool Send(std::uint8_t byte) = 0;
  // Appends the bytes that have arrived from MIDI IN, without waiting.
  virtual void Receive(std::vector<std::uint8_t>& bytes) = 0;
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
