// The pause after each byte sent, kept on a chain of absolute deadlines: a pause is
// measured from the time the byte before it was due, not from whenever the work in
// between happened to finish. So a long send keeps its nominal schedule (1 ms a byte,
// plus the block delay after each F7) and is never faster than it on average.
#pragma once

#include "platform/time/clock.h"

namespace vostrika::midiport {

// A byte sent later than this after it was due (after a wait for a key, the first
// byte of a send) starts a new chain from now: that time is not made up.
inline constexpr platform::Instant PacingChainSlack = platform::Milliseconds(10);

// Waits until `pauseMs` after the time the byte just sent was due. Time lost to a late
// wake-up is made up by shorter pauses, but none shorter than half its length, so
// bytes never leave faster than two a millisecond; and never shorter than `leastGapMs`
// from now (the block delay after an F7, which the instrument needs whole).
void PauseAfterSentByte(int pauseMs, int leastGapMs);

void ResetSendPacing();

}  // namespace vostrika::midiport
