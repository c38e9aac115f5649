#include "platform/pc/interrupt_thread.h"

#include <algorithm>

#include "platform/dos/program_end.h"

namespace vostrika::platform {

namespace {
// While MIDI OUT holds a byte the link refused, the thread offers it again this often
// even when nothing comes in.
constexpr Instant OutputRetryInterval = Milliseconds(10);
// The longest the thread sleeps without looking when nothing is due: the links report
// input, a hang-up or a lost connection themselves and end the wait for it.
constexpr Instant IdleInterval = Milliseconds(1000);
}  // namespace

InterruptThread::InterruptThread(EmulatedBus& bus) : bus_(bus), thread_([this] { Run(); }) {}

void InterruptThread::Stop() {
  if (!thread_.joinable()) return;
  // The thread may be waiting for the interrupt lock; it must get it to see the stop.
  bus_.EnableInterrupts();
  stopping_.store(true);
  bus_.InterruptLinkWait();
  wake_.Wake();
  thread_.join();
}

void InterruptThread::WaitUntil(Instant deadline, bool forLinkInput) {
  if (forLinkInput) {
    bus_.WaitForLinkInput(deadline);
  } else {
    wake_.WaitUntil(CurrentClock(), deadline);
  }
}

void InterruptThread::Run() {
  KeepSignalsOffThisThread();
  Clock& clock = CurrentClock();
  Instant gatherUntil{0};
  bool flowing = false;
  while (!stopping_.load()) {
    if (flowing && gatherUntil > clock.Now()) {
      // Input came at the last look: more gathers in the link meanwhile, and is taken
      // all at once.
      WaitUntil(gatherUntil, false);
    } else {
      const Instant now = clock.Now();
      const Instant lookAgain = now + (bus_.OutputWaiting() ? OutputRetryInterval : IdleInterval);
      Instant next = bus_.NextEventTime();
      // Input taken as it comes is handed over as it came in: what one look found
      // leaves the interface's wire together, at one wake-up.
      if (bus_.InputGathering() == InputAsItComes) next = std::max(next, bus_.WireClearTime());
      const Instant deadline = std::min(next, lookAgain);
      // A link whose input the interface has no room for would end the wait at once.
      if (deadline > now) WaitUntil(deadline, bus_.TakesLinkInput());
    }
    if (stopping_.load()) break;
    const EmulatedBus::PumpResult pumped = bus_.PumpAsInterrupt(clock.Now());
    if (pumped.delivered > 0) clock.NotifyInput(bus_.InputArrival());
    // Also input heard and not delivered (a masked line, an interface in its start mode)
    // counts: a link that keeps offering it cannot make the thread spin.
    flowing = pumped.delivered > 0 || pumped.heard > 0;
    gatherUntil = clock.Now() + bus_.InputGathering();
  }
}

}  // namespace vostrika::platform
