#include <string_view>

#include "screenkit/fast_write.h"
#include "screenkit/field_input.h"
#include "shell/settings.h"
#include "shell/setup_dialogs.h"
#include "shell/setup_field_style.h"

namespace vostrika::shell {

namespace {
constexpr std::string_view Prompt = " Adjust file extension: *.";
constexpr int FieldLength = 3;
}  // namespace

void EditExtension() {
  SetSetupFieldStyle();
  // Any text the field takes will do, the empty one too.
  screenkit::ReadUpperText(25, 22, FieldLength, Prompt, 2, Settings.Extension);
  screenkit::FillBackground(25, 21, 55, 24);
}

}  // namespace vostrika::shell
