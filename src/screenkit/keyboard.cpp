/*
 * Sounds the beep and handles waiting keys, all through the terminal layer.
 */
#include "screenkit/keyboard.h"

#include "platform/terminal/input.h"
#include "platform/terminal/renderer.h"

namespace vostrika::screenkit {

void Beep() {
  platform::Tone(800, 150);
  platform::Tone(600, 100);
}

void FlushKeyboard() {
  platform::DiscardKeys();
}

void WaitOrKey(int milliseconds) {
  constexpr int StepMs = 100;
  // For 500 ms this makes four steps, 400 ms in all; below 200 ms it makes none.
  for (int step = 1; step <= milliseconds / StepMs - 1; ++step) {
    if (platform::WaitForKey(StepMs)) {
      platform::ReadKey();
      return;
    }
  }
}

}  // namespace vostrika::screenkit
