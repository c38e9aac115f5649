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

void PauseAfterSentByte(int pauseMs, int leastGapMs) {
  const platform::Instant now = platform::Now();
  const platform::Instant pause = platform::Milliseconds(pauseMs);
  const bool onSchedule = chain.has_value() && now - chain->nextDue <= PacingChainSlack;
  const platform::Instant scheduled = (onSchedule ? chain->nextDue : now) + pause;
  // A gap the instrument needs is not made up: it runs from the byte's real time.
  const platform::Instant due =
      leastGapMs > 0 ? std::max(scheduled, now + platform::Milliseconds(leastGapMs)) : scheduled;
  // Catching up, the pauses end no closer together than half their length.
  const platform::Instant wake = onSchedule ? std::max(due, chain->lastWake + pause / 2) : due;
  platform::DelayUntil(wake);
  chain = PacingChain{due, platform::Now()};
}

void ResetSendPacing() {
  chain.reset();
}

}  // namespace vostrika::midiport
