#include "platform/pc/interrupt_thread.h"

#include <algorithm>

namespace vostrika::platform {

namespace {
// The longest the thread sleeps without looking: a refused output byte and a link that
// went away are seen within this time even when no input comes.
constexpr Instant WakeInterval = Milliseconds(10);
}  // namespace

InterruptThread::InterruptThread(EmulatedBus& bus) : bus_(bus), thread_([this] { Run(); }) {}

void InterruptThread::Stop() {
  if (!thread_.joinable()) return;
  // The thread may be waiting for the interrupt lock; it must get it to see the stop.
  bus_.EnableInterrupts();
  stopping_.store(true);
  bus_.InterruptLinkWait();
  thread_.join();
}

void InterruptThread::Run() {
  Clock& clock = CurrentClock();
  while (!stopping_.load()) {
    bus_.WaitForLinkInput(std::min(clock.Now() + WakeInterval, bus_.NextEventTime()));
    if (stopping_.load()) break;
    if (bus_.PumpAsInterrupt(clock.Now()) > 0) clock.NotifyInput();
  }
}

}  // namespace vostrika::platform
