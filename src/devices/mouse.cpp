#include "devices/mouse.h"

#include "platform/terminal/input.h"
#include "platform/time/clock.h"

namespace vostrika::devices {

MouseRecord Mouse;

namespace {
constexpr std::uint8_t HighestAcceptedReport = platform::buttons::Left | platform::buttons::Right;
}

void ResetMouse() {
  Mouse.MousePresent = platform::MouseInstalled();
}

void ReadMouse() {
  const std::uint8_t report = platform::MouseButtons();
  if (report <= HighestAcceptedReport) Mouse.ButtonState = report;
}

bool MouseButtonPressed() {
  if (Mouse.LastAnswer) platform::Delay(RepeatWaitMs);
  if (Mouse.MousePresent) ReadMouse();
  Mouse.LastAnswer = Mouse.ButtonState != 0;
  return Mouse.LastAnswer;
}

void StartMouse() {
  ResetMouse();
  Mouse.ButtonState = 0;
  Mouse.LastAnswer = false;
}

}  // namespace vostrika::devices
