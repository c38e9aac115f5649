#include <gtest/gtest.h>

#include "platform/terminal/screen_text.h"

namespace vostrika::platform {
namespace {

void Put(ScreenModel& screen, int column, int row, std::string_view text) {
  for (const char c : text) screen.At(column++, row).character = static_cast<std::uint8_t>(c);
}

TEST(ScreenText, VisibleRowsInOrderTrimmedWithTheBlankRowsBetween) {
  ScreenModel screen;
  EXPECT_EQ(ScreenAsText(screen, GlyphSet::Unicode), "");

  Put(screen, 35, 4, " IMPORTANT ");
  Put(screen, 15, 6, " first \xFA");
  Put(screen, 15, 8, " \xB1 ");
  screen.At(80, 9).character = 0;     // a zero code is as blank as a space
  screen.At(79, 10).character = 255;  // and so is the no-break space
  EXPECT_EQ(ScreenAsText(screen, GlyphSet::Unicode), std::string(34, ' ') + " IMPORTANT\n\n" +
                                                         std::string(14, ' ') + " first ·\n\n" +
                                                         std::string(14, ' ') + " ▒\n");
  EXPECT_EQ(ScreenAsText(screen, GlyphSet::Ascii), std::string(34, ' ') + " IMPORTANT\n\n" +
                                                       std::string(14, ' ') + " first .\n\n" +
                                                       std::string(14, ' ') + " #\n");

  Put(screen, 1, 25, "last");
  Put(screen, 80, 1, "\xC4");
  const std::string text = ScreenAsText(screen, GlyphSet::Ascii);
  EXPECT_EQ(text.substr(0, 81), std::string(79, ' ') + "-\n");
  EXPECT_EQ(text.substr(text.size() - 7), "\n\nlast\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
}

}  // namespace
}  // namespace vostrika::platform
