#include "platform/time/virtual_clock.h"

#include <algorithm>
#include <stdexcept>

namespace vostrika::platform {

void VirtualClock::MoveTo(Instant time) {
  if (time > horizon_) {
    throw std::runtime_error("virtual clock: the program waits beyond the test's horizon");
  }
  if (time > now_) now_ = time;
  if (machine_.advanceTo) machine_.advanceTo(now_);
}

void VirtualClock::SleepUntil(Instant deadline) {
  // What is due already is handled now, not at the deadline; then each of the
  // machine's own events at its time.
  MoveTo(now_);
  while (machine_.nextEvent) {
    const Instant next = machine_.nextEvent();
    if (next > deadline || next <= now_) break;
    MoveTo(next);
  }
  MoveTo(std::max(deadline, now_));
}

void VirtualClock::WaitForInputUntil(Instant deadline, std::uint64_t mark) {
  MoveTo(now_);
  while (inputDeliveries_ == mark && now_ < deadline) {
    Instant next = machine_.nextEvent ? machine_.nextEvent() : Instant::max();
    if (next <= now_) next = now_ + std::chrono::microseconds(1);
    MoveTo(std::min(next, deadline));
  }
  if (inputDeliveries_ == mark && lateness_ > Instant{0}) MoveTo(deadline + lateness_);
}

std::int64_t VirtualClock::TimeOfDayMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(now_).count() % 86'400'000;
}

}  // namespace vostrika::platform
