#include <gtest/gtest.h>

#include <set>

#include "platform/terminal/screen_model.h"
#include "platform/terminal/terminal_colours.h"

namespace vostrika::platform {
namespace {

// Curses colour numbers, written out so the test does not lean on the mapping's table.
enum CursesColour { Black, Red, Green, Yellow, Blue, Magenta, Cyan, White };
constexpr int Bright = 8;

struct Case {
  int foreground;
  int background;
  ColourDepth depth;
  CellLook look;  // pair left out of the comparison; checked separately
};

constexpr Case Cases[] = {
    // 16 colours: bright foregrounds as colours 8..15.
    {7, 0, ColourDepth::Sixteen, {White, Black, false, false, false}},
    {15, 1, ColourDepth::Sixteen, {White + Bright, Blue, false, false, false}},
    {14, 1, ColourDepth::Sixteen, {Yellow + Bright, Blue, false, false, false}},
    {11, 1, ColourDepth::Sixteen, {Cyan + Bright, Blue, false, false, false}},
    {15, 4, ColourDepth::Sixteen, {White + Bright, Red, false, false, false}},
    {12, 0, ColourDepth::Sixteen, {Red + Bright, Black, false, false, false}},
    {8, 0, ColourDepth::Sixteen, {Black + Bright, Black, false, false, false}},
    {6, 5, ColourDepth::Sixteen, {Yellow, Magenta, false, false, false}},
    {2, 3, ColourDepth::Sixteen, {Green, Cyan, false, false, false}},
    // Backgrounds 8..15: blinking on the dark colour.
    {15, 8, ColourDepth::Sixteen, {White + Bright, Black, false, true, false}},
    {0, 12, ColourDepth::Sixteen, {Black, Red, false, true, false}},
    // 8 colours: bright as bold, never black on black.
    {15, 1, ColourDepth::Eight, {White, Blue, true, false, false}},
    {8, 0, ColourDepth::Eight, {Black, Black, true, false, false}},
    {9, 7, ColourDepth::Eight, {Blue, White, true, false, false}},
    {3, 4, ColourDepth::Eight, {Cyan, Red, false, false, false}},
    {15, 8, ColourDepth::Eight, {White, Black, true, true, false}},
    // No colours: dark screen backgrounds normal, the rest reversed.
    {15, 1, ColourDepth::None, {0, 0, true, false, false}},
    {7, 0, ColourDepth::None, {0, 0, false, false, false}},
    {15, 4, ColourDepth::None, {0, 0, true, false, true}},
    {0, 7, ColourDepth::None, {0, 0, false, false, true}},
    {15, 8, ColourDepth::None, {0, 0, true, true, false}},
};

TEST(TerminalColours, AttributesAsTheTerminalDrawsThem) {
  for (const Case& c : Cases) {
    const CellLook look = LookOf(Attribute(c.foreground, c.background), c.depth);
    SCOPED_TRACE(::testing::Message() << c.foreground << " on " << c.background << ", depth "
                                      << static_cast<int>(c.depth));
    EXPECT_EQ(look.foreground, c.look.foreground);
    EXPECT_EQ(look.background, c.look.background);
    EXPECT_EQ(look.bold, c.look.bold);
    EXPECT_EQ(look.blink, c.look.blink);
    EXPECT_EQ(look.reverse, c.look.reverse);
  }
}

TEST(TerminalColours, EachColourCombinationHasAPairOfItsOwnWithinTheDepthsPairs) {
  for (const ColourDepth depth : {ColourDepth::Eight, ColourDepth::Sixteen}) {
    std::set<std::pair<int, int>> combinations;
    std::set<int> pairs;
    for (int attribute = 0; attribute < 256; ++attribute) {
      const CellLook look = LookOf(static_cast<std::uint8_t>(attribute), depth);
      ASSERT_GE(look.pair, 0);
      ASSERT_LT(look.pair, ColourPairCount(depth));
      EXPECT_EQ(PairForeground(look.pair, depth), look.foreground);
      EXPECT_EQ(PairBackground(look.pair, depth), look.background);
      combinations.insert({look.foreground, look.background});
      pairs.insert(look.pair);
    }
    EXPECT_EQ(pairs.size(), combinations.size());
    EXPECT_EQ(static_cast<int>(pairs.size()), ColourPairCount(depth));
  }
  EXPECT_EQ(LookOf(Attribute(0, 0), ColourDepth::Eight).pair, 0);
}

TEST(TerminalColours, DepthFollowsTheTerminalsColoursAndPairs) {
  struct DepthCase {
    int colours;
    int pairs;
    ColourDepth depth;
  };
  for (const DepthCase& c :
       {DepthCase{256, 65536, ColourDepth::Sixteen}, DepthCase{16, 256, ColourDepth::Sixteen},
        DepthCase{16, 64, ColourDepth::Eight}, DepthCase{8, 64, ColourDepth::Eight},
        DepthCase{8, 32, ColourDepth::None}, DepthCase{0, 0, ColourDepth::None}}) {
    EXPECT_EQ(DepthFor(c.colours, c.pairs), c.depth) << c.colours << " colours, " << c.pairs;
  }
}

}  // namespace
}  // namespace vostrika::platform
