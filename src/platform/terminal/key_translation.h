// Keys as ncurses reports them -> the system's DOS key codes (see keys:: in input.h).
#pragma once

#include <cstdint>
#include <optional>

namespace vostrika::platform {

// What ncurses' wget_wch gave: a function key (KEY_CODE_YES, a KEY_* code) or a
// character (its Unicode value, or a byte 128..255 as Latin-1 when the locale is
// not UTF-8).
struct TerminalKey {
  bool functionKey = false;
  std::uint32_t code = 0;
};

// The DOS key code, or nothing for a key the system has no code for.
std::optional<int> TranslateKey(TerminalKey key);

}  // namespace vostrika::platform
