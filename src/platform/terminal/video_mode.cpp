#include "platform/terminal/video_mode.h"

namespace vostrika::platform {

namespace {
std::optional<std::uint8_t> modeForTesting;
}

std::uint8_t CurrentVideoMode() {
  return modeForTesting.value_or(ColourTextMode);
}

void SetVideoModeForTesting(std::optional<std::uint8_t> mode) {
  modeForTesting = mode;
}

}  // namespace vostrika::platform
