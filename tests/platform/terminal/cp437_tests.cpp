#include <gtest/gtest.h>

#include <set>

#include "platform/terminal/cp437.h"

namespace vostrika::platform {
namespace {

struct Glyph {
  std::uint8_t code;
  char32_t unicode;
  char ascii;
};

// The glyphs the system's screens are made of, and a sample of the rest.
constexpr Glyph KeyGlyphs[] = {
    {0, U' ', ' '},        {1, U'\u263A', 'o'},   {7, U'\u2022', '*'},   {10, U'\u25D9', '#'},
    {13, U'\u266A', 'd'},  {16, U'\u25BA', '>'},  {17, U'\u25C4', '<'},  {27, U'\u2190', '<'},
    {31, U'\u25BC', 'v'},  {32, U' ', ' '},       {65, U'A', 'A'},       {126, U'~', '~'},
    {127, U'\u2302', '^'}, {130, U'\u00E9', 'e'}, {155, U'\u00A2', 'c'}, {176, U'\u2591', '#'},
    {177, U'\u2592', '#'}, {178, U'\u2593', '#'}, {179, U'\u2502', '|'}, {186, U'\u2551', '|'},
    {187, U'\u2557', '+'}, {188, U'\u255D', '+'}, {191, U'\u2510', '+'}, {192, U'\u2514', '+'},
    {196, U'\u2500', '-'}, {197, U'\u253C', '+'}, {200, U'\u255A', '+'}, {201, U'\u2554', '+'},
    {205, U'\u2550', '-'}, {217, U'\u2518', '+'}, {218, U'\u250C', '+'}, {219, U'\u2588', '#'},
    {224, U'\u03B1', 'a'}, {227, U'\u03C0', 'p'}, {249, U'\u2219', '.'}, {250, U'\u00B7', '.'},
    {251, U'\u221A', 'v'}, {254, U'\u25A0', '#'}, {255, U'\u00A0', ' '},
};

TEST(Cp437, KeyGlyphsInUnicodeAndAscii) {
  for (const Glyph& glyph : KeyGlyphs) {
    EXPECT_EQ(Cp437ToUnicode(glyph.code), glyph.unicode) << "code " << int{glyph.code};
    EXPECT_EQ(Cp437ToAscii(glyph.code), glyph.ascii) << "code " << int{glyph.code};
  }
}

TEST(Cp437, NoCodeReachesTheTerminalAsAControlCharacterOrABlankWhereAGlyphBelongs) {
  const std::set<int> blanks = {0, 32, 255};
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    const char32_t unicode = Cp437ToUnicode(byte);
    EXPECT_GE(unicode, U' ') << "code " << code;
    EXPECT_FALSE(unicode >= 0x7F && unicode <= 0x9F) << "code " << code;
    const char ascii = Cp437ToAscii(byte);
    EXPECT_TRUE(ascii >= ' ' && ascii <= '~') << "code " << code;
    EXPECT_EQ(ascii == ' ', blanks.contains(code)) << "code " << code;
    if (code != 0) {
      EXPECT_TRUE(seen.insert(unicode).second) << "code " << code << " repeats";
    }
  }
}

TEST(Cp437, TextToTerminalInBothGlyphSets) {
  const std::string codes = {'\xC9', '\xCD', '\xBB', 'A', '\xB1', '\x10', '\xFA'};
  EXPECT_EQ(Cp437TextToTerminal(codes, GlyphSet::Unicode), "╔═╗A▒►·");
  EXPECT_EQ(Cp437TextToTerminal(codes, GlyphSet::Ascii), "+-+A#>.");
  EXPECT_EQ(Cp437ToUtf8(177), "\xE2\x96\x92");
  EXPECT_EQ(Cp437ToUtf8(130), "\xC3\xA9");
}

}  // namespace
}  // namespace vostrika::platform
