#include <gtest/gtest.h>

#include "devices/display_probe.h"
#include "platform/terminal/screen_model.h"
#include "platform/terminal/video_mode.h"
#include "support/test_host.h"

namespace vostrika::devices {
namespace {

TEST(DisplayProbe, ModeSevenIsMonochromeEveryOtherModeColour) {
  const struct {
    std::optional<std::uint8_t> mode;
    bool monochrome;
    std::uint16_t segment;
  } cases[] = {
      {std::nullopt, false, ColourScreenSegment},
      {platform::MonochromeTextMode, true, MonochromeScreenSegment},
      {platform::ColourTextMode, false, ColourScreenSegment},
      {2, false, ColourScreenSegment},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode.value_or(0)));
    testing::TestHost host;
    platform::SetVideoModeForTesting(c.mode);
    Display = {!c.monochrome, 0};
    const platform::ScreenModel before = platform::Screen();
    ProbeDisplay();
    EXPECT_EQ(Display.Monochrome, c.monochrome);
    EXPECT_EQ(Display.ScreenSegment, c.segment);
    EXPECT_EQ(platform::Screen(), before);
  }
}

}  // namespace
}  // namespace vostrika::devices
