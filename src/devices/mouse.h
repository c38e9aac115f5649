// The mouse as the receive loop polls it: a button held ends a receive. Reports come
// as the PC mouse driver's button bits (left 1, right 2, middle 4).
#pragma once

#include <cstdint>

namespace vostrika::devices {

// After a true answer the next MouseButtonPressed waits this long before it reads,
// so one press does not end two receives.
inline constexpr int RepeatWaitMs = 250;

struct MouseRecord {
  bool MousePresent = false;
  std::uint8_t ButtonState = 0;  // last accepted report: 0 none, 1 left, 2 right, 3 both
  bool LastAnswer = false;       // what MouseButtonPressed returned last
};

extern MouseRecord Mouse;

// Asks the driver whether a mouse is there.
void ResetMouse();
// Takes the current report: 0..3 becomes ButtonState; a report with the middle
// button in it leaves ButtonState as it was.
void ReadMouse();
// True when a left or right button is held, after a fresh reading.
bool MouseButtonPressed();
// Start-up: ResetMouse, no button, no earlier answer.
void StartMouse();

}  // namespace vostrika::devices
