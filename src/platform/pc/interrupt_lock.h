// "Interrupts disabled" on a bus whose interrupts come from a thread of their own: the
// main flow holds the lock from Disable to Enable, and the interrupt side holds it
// (std::lock_guard) while it runs a handler, so no handler runs in between.
#pragma once

#include <mutex>

namespace vostrika::platform {

class InterruptLock {
 public:
  // The main flow's: a Disable while disabled, or an Enable while enabled, does nothing.
  void Disable() {
    if (disabled_) return;
    mutex_.lock();
    disabled_ = true;
  }
  void Enable() {
    if (!disabled_) return;
    disabled_ = false;
    mutex_.unlock();
  }
  // Written by the main flow while it holds the lock; read by the main flow, or by the
  // interrupt side while it holds the lock.
  bool Disabled() const { return disabled_; }

  // The interrupt side's.
  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
  bool disabled_ = false;
};

}  // namespace vostrika::platform
