#include "platform/links/wake_signal.h"

#include <algorithm>
#include <chrono>

namespace vostrika::platform {

namespace {
// Keeps "no deadline" (Instant::max()) from overflowing the system clock's arithmetic.
constexpr Instant LongestWait = std::chrono::hours(1);
}  // namespace

void WakeSignal::WaitUntil(Clock& clock, Instant deadline) {
  const Instant remaining = std::min(deadline - std::min(deadline, clock.Now()), LongestWait);
  std::unique_lock lock(mutex_);
  woken_.wait_for(lock, remaining, [this] { return pending_; });
  pending_ = false;
}

void WakeSignal::Wake() {
  {
    std::lock_guard lock(mutex_);
    pending_ = true;
  }
  woken_.notify_all();
}

}  // namespace vostrika::platform
