#include "platform/terminal/scripted_input.h"

#include "platform/time/clock.h"

namespace vostrika::platform {

ScriptedInput& ScriptedInput::Key(int key, Instant at) {
  events_.push_back({InputEvent{InputEvent::Kind::Key, key, 0}, at});
  return *this;
}

ScriptedInput& ScriptedInput::Text(std::string_view text, Instant at) {
  for (char character : text) Key(static_cast<unsigned char>(character), at);
  return *this;
}

ScriptedInput& ScriptedInput::Buttons(std::uint8_t buttonBits, Instant at) {
  events_.push_back({InputEvent{InputEvent::Kind::ButtonsChanged, 0, buttonBits}, at});
  return *this;
}

ScriptedInput& ScriptedInput::Resize(Instant at) {
  events_.push_back({InputEvent{InputEvent::Kind::Resized, 0, 0}, at});
  return *this;
}

std::optional<InputEvent> ScriptedInput::Next(Instant deadline) {
  Clock& clock = CurrentClock();
  if (events_.empty()) {
    if (deadline == Instant::max()) throw ScriptExhausted();
    clock.SleepUntil(deadline);
    return std::nullopt;
  }
  const Timed next = events_.front();
  if (next.at > deadline) {
    clock.SleepUntil(deadline);
    return std::nullopt;
  }
  clock.SleepUntil(next.at);
  events_.pop_front();
  return next.event;
}

}  // namespace vostrika::platform
