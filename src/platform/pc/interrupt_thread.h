// The input interrupt of the real program: a thread that waits for MIDI input on the
// bus's link and delivers it as the hardware would, under the interrupt lock, so the
// handler on vector 0Ah never runs while the main flow has interrupts disabled. It
// also drains MIDI OUT that the link refused earlier, and paces input at wire speed.
//
// It wakes only when there is something to do: input on the link (while the interface
// has room for it), a byte due off the wire, output the link refused. Input that
// keeps coming is taken a few milliseconds' worth at a time rather than byte by byte
// (the bus's input gathering), so a receive at the wire rate costs a few hundred
// wake-ups a second, not thousands; while a receive answers each block it is taken as
// it comes instead, a piece as the system hands it on, so that each byte is known to
// have come in when it was found.
#pragma once

#include <atomic>
#include <thread>

#include "platform/links/wake_signal.h"
#include "platform/pc/emulated_bus.h"

namespace vostrika::platform {

class InterruptThread {
 public:
  // Starts the thread; the clock and the bus's link must be in place.
  explicit InterruptThread(EmulatedBus& bus);
  ~InterruptThread() { Stop(); }
  InterruptThread(const InterruptThread&) = delete;
  InterruptThread& operator=(const InterruptThread&) = delete;

  // Ends the thread; no handler runs after it returns. Called by the main flow.
  void Stop();

 private:
  void Run();
  // Waits until `deadline`: for link input too while the interface takes it.
  void WaitUntil(Instant deadline, bool forLinkInput);

  EmulatedBus& bus_;
  std::atomic<bool> stopping_{false};
  // The thread's waits that do not watch the link.
  WakeSignal wake_;
  std::thread thread_;
};

}  // namespace vostrika::platform
