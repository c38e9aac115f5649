// Keyboard and mouse as the system knows them: DOS key codes (13 Enter, 27 Esc,
// 8 Backspace, printable characters as themselves, extended keys as scan code + 128,
// the left mouse button as 133 and the right as 132) and the polled button state.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/time/clock.h"

namespace vostrika::platform {

namespace keys {
inline constexpr int Backspace = 8;
inline constexpr int Enter = 13;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int MouseUp = 128;
inline constexpr int MouseDown = 129;
inline constexpr int MouseLeft = 130;
inline constexpr int MouseRight = 131;
inline constexpr int RightButton = 132;
inline constexpr int LeftButton = 133;
inline constexpr int F1 = 187;
inline constexpr int F10 = 196;
inline constexpr int Home = 199;
inline constexpr int Up = 200;
inline constexpr int PageUp = 201;
inline constexpr int Left = 203;
inline constexpr int Right = 205;
inline constexpr int End = 207;
inline constexpr int Down = 208;
inline constexpr int PageDown = 209;
inline constexpr int Insert = 210;
inline constexpr int Delete = 211;

// Whether a key is a character typed: printable ASCII, the only characters that fields
// and the DOS line input take.
inline constexpr bool IsTypedCharacter(int key) {
  return key >= ' ' && key <= '~';
}
}  // namespace keys

// Mouse button bits as the PC mouse driver reports them.
namespace buttons {
inline constexpr std::uint8_t Left = 1;
inline constexpr std::uint8_t Right = 2;
inline constexpr std::uint8_t Middle = 4;
}  // namespace buttons

struct InputEvent {
  enum class Kind : std::uint8_t { Key, ButtonsChanged, Resized };
  Kind kind = Kind::Key;
  int key = 0;                  // Kind::Key: the DOS key code
  std::uint8_t buttonBits = 0;  // Kind::ButtonsChanged: the buttons held now
};

// Where keys and mouse reports come from: the terminal, or a test's script.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // The next event, waiting until `deadline` at most (not at all when it has passed).
  // A real source may return early with nothing when a signal interrupts the wait;
  // a scripted one fails the test when it has nothing left and the deadline is max.
  virtual std::optional<InputEvent> Next(Instant deadline) = 0;
  virtual bool HasMouse() = 0;
};

void InstallInput(InputSource& source);
InputSource& CurrentInput();

// True when a key is waiting (the key stays). Also takes in mouse reports and, as a
// busy loop's poll, flushes the screen when a flush is due.
bool KeyPressed();
// The next key, waiting for it. Flushes the screen first.
int ReadKey();
// Waits up to `milliseconds` for a key; the key stays waiting.
bool WaitForKey(int milliseconds);
void DiscardKeys();

bool MouseInstalled();
// The buttons held, as last reported by the mouse (buttons:: bits).
std::uint8_t MouseButtons();

void ResetInputForTesting();

}  // namespace vostrika::platform
