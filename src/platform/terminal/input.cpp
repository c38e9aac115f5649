/*
 * Turns events from the installed source into a queue of key codes and a current button state.
 * Each reading function first takes in events through Take, then answers from that shared state,
 * so a mouse press seen by one function can later come out of another as a key. A source must be
 * installed before any of them has to fetch an event.
 */
#include "platform/terminal/input.h"

#include <deque>

#include "platform/dos/program_end.h"
#include "platform/terminal/renderer.h"

namespace vostrika::platform {

namespace {

struct InputState {
  InputSource* source = nullptr;
  std::deque<int> pendingKeys;
  std::uint8_t buttons = 0;
};

InputState& State() {
  static InputState state;
  return state;
}

void Take(const InputEvent& event) {
  InputState& state = State();
  switch (event.kind) {
    case InputEvent::Kind::Key:
      state.pendingKeys.push_back(event.key);
      break;
    case InputEvent::Kind::ButtonsChanged: {
      // A fresh press of a button also reads as its key, as the toolkit's keyboard did.
      const std::uint8_t pressed = static_cast<std::uint8_t>(event.buttonBits & ~state.buttons);
      // Only newly set bits give keys: with left held (1), a report of 3 leaves 2 and queues just
      // the right button. Releases queue nothing.
      if (pressed & buttons::Left) state.pendingKeys.push_back(keys::LeftButton);
      if (pressed & buttons::Right) state.pendingKeys.push_back(keys::RightButton);
      state.buttons = event.buttonBits;
      break;
    }
    case InputEvent::Kind::Resized:
      InvalidateTerminal();
      FlushScreen();
      break;
  }
}

// Takes in every event that has arrived, without waiting.
void TakeArrived() {
  while (auto event = CurrentInput().Next(Now())) Take(*event);
}

}  // namespace

void InstallInput(InputSource& source) {
  // Only the address is kept, so the source must outlive its use here.
  State().source = &source;
}

InputSource& CurrentInput() {
  InputState& state = State();
  if (state.source == nullptr) throw std::logic_error("no input source installed");
  return *state.source;
}

bool KeyPressed() {
  CheckForSignal();
  FlushScreenIfDue();
  TakeArrived();
  return !State().pendingKeys.empty();
}

int ReadKey() {
  InputState& state = State();
  FlushScreen();
  // An event need not bring a key: a release or a resize leaves the queue empty and the wait goes
  // on.
  while (state.pendingKeys.empty()) {
    CheckForSignal();
    // A real source returns early when a signal interrupts the wait.
    if (auto event = CurrentInput().Next(Instant::max())) Take(*event);
  }
  const int key = state.pendingKeys.front();
  state.pendingKeys.pop_front();
  return key;
}

// Waits in slices of at most 100 ms so that CheckForSignal runs regularly: 250 ms become about
// 100, 100 and 50. With 0 it only looks at what has arrived.
bool WaitForKey(int milliseconds) {
  const Instant deadline = Now() + Milliseconds(milliseconds);
  FlushScreen();
  TakeArrived();
  while (State().pendingKeys.empty() && Now() < deadline) {
    CheckForSignal();
    if (auto event = CurrentInput().Next(std::min(deadline, Now() + Milliseconds(100)))) {
      Take(*event);
    }
  }
  return !State().pendingKeys.empty();
}

void DiscardKeys() {
  // Arrived events are taken in first, so keys not yet fetched are discarded too while button
  // changes still count.
  TakeArrived();
  State().pendingKeys.clear();
}

bool MouseInstalled() {
  return CurrentInput().HasMouse();
}

std::uint8_t MouseButtons() {
  // Presses found here also queue their key codes, which a later ReadKey will return.
  TakeArrived();
  return State().buttons;
}

void ResetInputForTesting() {
  InputState& state = State();
  state.pendingKeys.clear();
  state.buttons = 0;
}

}  // namespace vostrika::platform
