#include "settings/settings.h"

namespace vostrika::settings {

SettingsRecord Settings;

}  // namespace vostrika::settings
