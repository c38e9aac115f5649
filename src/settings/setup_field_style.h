// The field style of every dialog that asks the user for a setting, a file name or a
// value: box cyan on blue, prompt on blue, field white on red, and the old text cleared
// by the first character typed. It stays in force for every field input after it.
#pragma once

namespace vostrika::settings {

void SetSetupFieldStyle();

}  // namespace vostrika::settings
