#include "midiport/send_pacing.h"

namespace vostrika::midiport {

void PauseAfterSentByte(int pauseMs, platform::Instant leftAt) {
  platform::DelayUntilExactly(leftAt + platform::Milliseconds(pauseMs));
}

}  // namespace vostrika::midiport
