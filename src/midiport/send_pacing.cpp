#include "midiport/send_pacing.h"

#include <algorithm>
#include <optional>

namespace vostrika::midiport {

namespace {

struct PacingChain {
  platform::Instant nextDue;   // when the next byte is due
  platform::Instant lastWake;  // when the last pause ended
};

std::optional<PacingChain> chain;

}  // namespace

void PauseAfterSentByte(int pauseMs) {
  const platform::Instant now = platform::Now();
  const platform::Instant pause = platform::Milliseconds(pauseMs);
  const bool onSchedule = chain.has_value() && now - chain->nextDue <= PacingChainSlack;
  const platform::Instant due = (onSchedule ? chain->nextDue : now) + pause;
  // Catching up, the pauses end no closer together than half their length.
  const platform::Instant wake = onSchedule ? std::max(due, chain->lastWake + pause / 2) : due;
  platform::DelayUntil(wake);
  chain = PacingChain{due, platform::Now()};
}

void ResetSendPacing() {
  chain.reset();
}

}  // namespace vostrika::midiport
