// A wait on the installed clock's time line that another thread can cut short: how a
// link without a descriptor of its own blocks the interrupt thread until its deadline.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/time/clock.h"

namespace vostrika::platform {

class WakeSignal {
 public:
  // Returns at `deadline` on `clock`, or earlier once Wake is called. A wake given
  // while nobody waits ends the next wait at once.
  void WaitUntil(Clock& clock, Instant deadline);
  void Wake();

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool pending_ = false;
};

}  // namespace vostrika::platform
