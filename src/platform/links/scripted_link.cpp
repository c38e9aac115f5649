#include "platform/links/scripted_link.h"

#include <algorithm>

namespace vostrika::platform {

void ScriptedLink::Play(Instant at, std::vector<std::uint8_t> bytes) {
  {
    std::lock_guard lock(mutex_);
    plays_.emplace(at, std::move(bytes));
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

void ScriptedLink::Receive(std::vector<std::uint8_t>& bytes) {
  std::lock_guard lock(mutex_);
  const Instant now = clock_.Now();
  while (!plays_.empty() && plays_.begin()->first <= now) {
    const auto& [at, played] = *plays_.begin();
    if (at < closesAt_) bytes.insert(bytes.end(), played.begin(), played.end());
    plays_.erase(plays_.begin());
  }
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
