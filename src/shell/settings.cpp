#include "shell/settings.h"

namespace vostrika::shell {

SettingsRecord Settings;

}  // namespace vostrika::shell
