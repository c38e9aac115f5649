// alsa-lib writes its own error reports to stderr, which would land in the middle of
// the full-screen display; the links report failures themselves instead.
#pragma once

namespace vostrika::platform {

// Turns alsa-lib's error reports off for the whole process; safe to call often.
void SilenceAlsaLibrary();

}  // namespace vostrika::platform
