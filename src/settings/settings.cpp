/*
 * Holds the one shared Settings record; SetStartValues leaves BlockDelay and TimeOutCount as they
 * were.
 */
#include "settings/settings.h"

namespace vostrika::settings {

SettingsRecord Settings;

void SetStartValues() {
  Settings.DataDirectory.clear();
  Settings.UseTimeOut = false;
  Settings.AckCommand.clear();
  Settings.AckEnabled = false;
  Settings.Extension = "MEX";
}

}  // namespace vostrika::settings
