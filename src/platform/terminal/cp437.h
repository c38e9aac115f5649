// The PC character set (code page 437) as a terminal shows it. Every one of the 256
// codes has a visible glyph, the control codes included (1 is a smiling face, 27 an
// arrow), so no byte of a file name or a dump label can reach the terminal as a
// control sequence.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vostrika::platform {

// How glyphs are sent: as Unicode (a UTF-8 locale) or as plain ASCII look-alikes.
enum class GlyphSet : std::uint8_t { Unicode, Ascii };

// The Unicode code point of a code; 0 shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t code);
// A printable ASCII character (32..126) that looks like the code: box lines as + - |,
// shades and blocks as #, accented letters as their plain letter.
char Cp437ToAscii(std::uint8_t code);

// The UTF-8 form of a code's glyph.
std::string Cp437ToUtf8(std::uint8_t code);
// A text of codes as the terminal shows it, in the glyph set.
std::string Cp437TextToTerminal(std::string_view codes, GlyphSet glyphs);

}  // namespace vostrika::platform
