// The user's choices that outlive a run, kept in the parameter file vostrika.prm.
#pragma once

#include <cstdint>
#include <string>

namespace vostrika::settings {

struct SettingsRecord {
  std::string Extension;        // at most 80 characters
  std::string DataDirectory;    // up to PATH_MAX; empty: the current directory; else ends in '/'
  std::uint8_t BlockDelay = 0;  // milliseconds after each F7 sent
  std::string AckCommand;       // at most 48: two-digit hex words separated by blanks
  bool AckEnabled = false;
  bool UseTimeOut = false;
  std::int16_t TimeOutCount = 0;
};

extern SettingsRecord Settings;

// The values every run starts from before the parameter file is read: no data
// directory, extension MEX, no acknowledge, no time-out. The block delay's start value
// is the port's (it sets 40 as it starts).
void SetStartValues();

}  // namespace vostrika::settings
