#include "platform/links/descriptor_wait.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>

namespace vostrika::platform {

namespace {
// Keeps "no deadline" (Instant::max()) within what ppoll takes.
constexpr Instant LongestPoll = std::chrono::hours(1);
}  // namespace

WakeDescriptor::WakeDescriptor()
    : descriptor_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), failure_(descriptor_ < 0 ? errno : 0) {}

WakeDescriptor::~WakeDescriptor() {
  if (descriptor_ >= 0) close(descriptor_);
}

void WakeDescriptor::Wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(descriptor_, &one, sizeof one);
}

void WakeDescriptor::Drain() {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t drained = read(descriptor_, &count, sizeof count);
}

int PollUntil(std::span<pollfd> watched, Instant deadline) {
  const Instant now = CurrentClock().Now();
  const Instant remaining = std::clamp(deadline - std::min(deadline, now), Instant{0}, LongestPoll);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(remaining);
  const timespec timeout{static_cast<time_t>(seconds.count()),
                         static_cast<long>((remaining - seconds).count())};
  return ppoll(watched.data(), watched.size(), &timeout, nullptr);
}

}  // namespace vostrika::platform
