// Waits of the interrupt thread on file descriptors: a poll that ends at a deadline on
// the installed clock, and an eventfd through which another thread ends it early.
#pragma once

#include <poll.h>

#include <span>

#include "platform/time/clock.h"

namespace vostrika::platform {

class WakeDescriptor {
 public:
  WakeDescriptor();
  ~WakeDescriptor();
  WakeDescriptor(const WakeDescriptor&) = delete;
  WakeDescriptor& operator=(const WakeDescriptor&) = delete;

  // False when the system could not give an eventfd; Failure() says why (an errno).
  bool Valid() const { return descriptor_ >= 0; }
  int Failure() const { return failure_; }
  // Readable (POLLIN) from a Wake until the next Drain.
  int Descriptor() const { return descriptor_; }
  // Safe from any thread, also from a real-time audio thread (one write, never blocks).
  void Wake();
  void Drain();

 private:
  int descriptor_;
  int failure_;
};

// ppoll until one of `watched` has an event, or `deadline` on the installed clock
// passes; ppoll's result.
int PollUntil(std::span<pollfd> watched, Instant deadline);

}  // namespace vostrika::platform
