// The progress of a transfer on standard error: bytes, messages (F7s) and seconds. On a
// terminal one line that rewrites itself while the transfer runs; elsewhere (a log, a
// pipe) nothing until one summary line at the end, so a log keeps one line a run.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "platform/time/clock.h"

namespace vostrika::commands {

struct ProgressLineRecord {
  std::ostream* err = nullptr;
  bool rewrites = false;     // standard error is a terminal
  const char* running = "";  // "receiving", while the transfer runs
  const char* done = "";     // "received", at the end
  platform::Instant start{0};
  std::uint32_t bytes = 0;
  std::uint32_t messages = 0;
  platform::Instant shownAt{0};  // when the line was last written
  std::size_t shownLength = 0;   // how long it was
  bool ended = false;
};

ProgressLineRecord StartProgressLine(std::ostream& err, bool rewrites, const char* running,
                                     const char* done);
// One byte more; an F7 ends a message.
void CountByte(ProgressLineRecord& progress, std::uint8_t byte);
// Rewrites the line when it last changed long enough ago (so the seconds run on while
// nothing comes).
void ShowProgressIfDue(ProgressLineRecord& progress);
// The last state, on a line of its own; once.
void EndProgressLine(ProgressLineRecord& progress);

// "2272 bytes, 32 messages in 3.1 s" and the like.
std::string ProgressText(std::uint32_t bytes, std::uint32_t messages, platform::Instant elapsed);

}  // namespace vostrika::commands
