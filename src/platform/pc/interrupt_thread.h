// The input interrupt of the real program: a thread that waits for MIDI input on the
// bus's link and delivers it as the hardware would, under the interrupt lock, so the
// handler on vector 0Ah never runs while the main flow has interrupts disabled. It
// also drains MIDI OUT that the link refused earlier, and paces input at wire speed.
#pragma once

#include <atomic>
#include <thread>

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

  EmulatedBus& bus_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace vostrika::platform
