// Keys and mouse reports from a test's script, each not before a given time on the
// installed clock. A program that waits for a key when the script has run out fails
// the test at once instead of hanging.
#pragma once

#include <deque>
#include <stdexcept>
#include <string_view>

#include "platform/terminal/input.h"

namespace vostrika::platform {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted()
      : std::runtime_error("the program waits for a key, but the script has none left") {}
};

class ScriptedInput final : public InputSource {
 public:
  explicit ScriptedInput(bool mouse = true) : mouse_(mouse) {}

  // Each call queues behind the earlier ones; `at` is the earliest time it arrives.
  ScriptedInput& Key(int key, Instant at = Instant{0});
  ScriptedInput& Text(std::string_view text, Instant at = Instant{0});
  ScriptedInput& Buttons(std::uint8_t buttonBits, Instant at = Instant{0});
  ScriptedInput& Resize(Instant at = Instant{0});

  std::optional<InputEvent> Next(Instant deadline) override;
  bool HasMouse() override { return mouse_; }

  bool Exhausted() const { return events_.empty(); }
  std::size_t Remaining() const { return events_.size(); }

 private:
  struct Timed {
    InputEvent event;
    Instant at;
  };
  std::deque<Timed> events_;
  bool mouse_;
};

}  // namespace vostrika::platform
