#include "platform/links/alsa_quiet.h"

#include <alsa/asoundlib.h>

#include <mutex>

namespace vostrika::platform {

namespace {
// alsa-lib's handler type is variadic; the messages are dropped.
void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void SilenceAlsaLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(DropAlsaMessage); });
}

}  // namespace vostrika::platform
