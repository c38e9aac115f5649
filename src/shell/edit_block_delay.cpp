#include <cstdint>
#include <string_view>

#include "dialogs/setup_field_style.h"
#include "screenkit/fast_write.h"
#include "screenkit/number_field.h"
#include "screenkit/palette.h"
#include "settings/settings.h"
#include "shell/setup_dialogs.h"

namespace vostrika::shell {

namespace {
constexpr std::string_view Prompt = " Adjust Time Between Data Blocks: ";
constexpr int FieldLength = 3;
constexpr std::uint8_t ShortestDelayMs = 1;
constexpr std::uint8_t LongestDelayMs = 255;
}  // namespace

void EditBlockDelay() {
  dialogs::SetSetupFieldStyle();
  screenkit::ReadByteValue(21, 22, FieldLength, Prompt, screenkit::DoubleFrame,
                           settings::Settings.BlockDelay, ShortestDelayMs, LongestDelayMs);
  screenkit::FillBackground(21, 21, 59, 24);
}

}  // namespace vostrika::shell
