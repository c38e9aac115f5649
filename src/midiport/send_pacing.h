// The pause after each byte sent. An instrument that cannot take bytes faster than the
// pause needs every one of them whole: the next byte leaves no sooner than the pause
// after the time this one left (1 ms, and the block delay more after an F7). A byte
// that leaves late moves the schedule on; the time is never made up by a shorter
// pause. The pause ends at its deadline to within a few microseconds, so a long send
// keeps close to its nominal schedule even so.
#pragma once

#include "platform/time/clock.h"

namespace vostrika::midiport {

// Waits until `pauseMs` after `leftAt`, the time the byte just sent left.
void PauseAfterSentByte(int pauseMs, platform::Instant leftAt);

}  // namespace vostrika::midiport
