#include "midiport/send_pacing.h"

#include <optional>

namespace vostrika::midiport {

namespace {
// The end of the last pause: when the byte after it was due.
std::optional<platform::Instant> lastDeadline;
}  // namespace

void PauseAfterSentByte(int pauseMs) {
  const platform::Instant now = platform::Now();
  const bool onSchedule = lastDeadline.has_value() && now - *lastDeadline <= PacingChainSlack;
  const platform::Instant due = onSchedule ? *lastDeadline : now;
  lastDeadline = due + platform::Milliseconds(pauseMs);
  platform::DelayUntil(*lastDeadline);
}

void ResetSendPacing() {
  lastDeadline.reset();
}

}  // namespace vostrika::midiport
