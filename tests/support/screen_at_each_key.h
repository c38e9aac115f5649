// Keeps a copy of the screen model at the moment each scripted key is handed to the
// program, so a test can see what stood on the screen while the program waited,
// such as a message that is gone again once the key has been read.
#pragma once

#include <optional>
#include <vector>

#include "platform/terminal/input.h"
#include "platform/terminal/screen_model.h"
#include "platform/terminal/scripted_input.h"

namespace vostrika::testing {

class ScreenAtEachKey final : public platform::InputSource {
 public:
  explicit ScreenAtEachKey(platform::ScriptedInput& script) : script_(script) {
    platform::InstallInput(*this);
  }
  ~ScreenAtEachKey() override { platform::InstallInput(script_); }
  ScreenAtEachKey(const ScreenAtEachKey&) = delete;
  ScreenAtEachKey& operator=(const ScreenAtEachKey&) = delete;

  std::optional<platform::InputEvent> Next(platform::Instant deadline) override {
    std::optional<platform::InputEvent> event = script_.Next(deadline);
    if (event) screens.push_back(platform::Screen());
    return event;
  }
  bool HasMouse() override { return script_.HasMouse(); }

  std::vector<platform::ScreenModel> screens;

 private:
  platform::ScriptedInput& script_;
};

}  // namespace vostrika::testing
