#include "devices/display_probe.h"

#include "platform/terminal/video_mode.h"

namespace vostrika::devices {

DisplayRecord Display;

void ProbeDisplay() {
  Display.Monochrome = platform::CurrentVideoMode() == platform::MonochromeTextMode;
  Display.ScreenSegment = Display.Monochrome ? MonochromeScreenSegment : ColourScreenSegment;
}

}  // namespace vostrika::devices
