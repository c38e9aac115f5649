#include "platform/links/scripted_link.h"

#include <algorithm>

namespace vostrika::platform {

void ScriptedLink::Play(Instant at, std::vector<std::uint8_t> bytes) {
  {
    std::lock_guard lock(mutex_);
    plays_.emplace(at, Pending{std::move(bytes)});
  }
  wake_.Wake();
}

std::vector<std::uint8_t> ScriptedLink::Sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

void ScriptedLink::ClearSent() {
  std::lock_guard lock(mutex_);
  sent_.clear();
}

void ScriptedLink::SetReading(bool reading) {
  std::lock_guard lock(mutex_);
  reading_ = reading;
}

void ScriptedLink::CloseAt(Instant at) {
  std::lock_guard lock(mutex_);
  closesAt_ = at;
}

bool ScriptedLink::Send(std::uint8_t byte) {
  std::lock_guard lock(mutex_);
  if (!reading_ || clock_.Now() >= closesAt_) return false;
  sent_.push_back(byte);
  return true;
}

void ScriptedLink::Receive(std::vector<std::uint8_t>& bytes, std::size_t most) {
  std::lock_guard lock(mutex_);
  const Instant now = clock_.Now();
  while (most > 0 && !plays_.empty() && plays_.begin()->first <= now) {
    auto& [at, play] = *plays_.begin();
    if (at < closesAt_) {
      // What does not fit stays in the play, for the next Receive.
      const std::size_t count = std::min(most, play.bytes.size() - play.taken);
      const auto from = play.bytes.begin() + static_cast<std::ptrdiff_t>(play.taken);
      bytes.insert(bytes.end(), from, from + static_cast<std::ptrdiff_t>(count));
      play.taken += count;
      most -= count;
      if (play.taken < play.bytes.size()) return;
    }
    plays_.erase(plays_.begin());
  }
}

void ScriptedLink::DiscardInput() {
  std::lock_guard lock(mutex_);
  const Instant now = clock_.Now();
  while (!plays_.empty() && plays_.begin()->first <= now) plays_.erase(plays_.begin());
}

void ScriptedLink::WaitForInput(Instant deadline) {
  Instant next;
  {
    std::lock_guard lock(mutex_);
    next = NextInputTimeLocked();
  }
  wake_.WaitUntil(clock_, std::min(deadline, next));
}

Instant ScriptedLink::NextInputTime() {
  std::lock_guard lock(mutex_);
  return NextInputTimeLocked();
}

Instant ScriptedLink::NextInputTimeLocked() const {
  if (plays_.empty() || plays_.begin()->first >= closesAt_) return Instant::max();
  return plays_.begin()->first;
}

bool ScriptedLink::Connected() {
  std::lock_guard lock(mutex_);
  return clock_.Now() < closesAt_;
}

}  // namespace vostrika::platform
