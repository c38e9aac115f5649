#include "settings/setup_field_style.h"

#include "screenkit/field_input.h"

namespace vostrika::settings {

void SetSetupFieldStyle() {
  screenkit::FieldInputSettingsRecord& style = screenkit::FieldInputSettings;
  style.BoxFrameColour = 3;
  style.BoxBackColour = 1;
  style.PromptBackColour = 1;
  style.FieldTextColour = 15;
  style.FieldBackColour = 4;
  style.ClearOnFirstChar = true;
}

}  // namespace vostrika::settings
