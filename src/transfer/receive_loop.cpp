#include "transfer/receive_loop.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "midiport/input_ring.h"
#include "platform/pc/io_bus.h"
#include "platform/terminal/input.h"
#include "platform/time/clock.h"
#include "settings/settings.h"
#include "store/dump_buffer.h"
#include "sysex/midi_bytes.h"
#include "transfer/send_acknowledge.h"

namespace vostrika::transfer {

namespace {

// When fewer bytes than this wait behind the one taken, the loop pauses so that it
// does not follow a slow stream byte by byte; the ring holds the input meanwhile.
// Without acknowledges the input gathers below the ring instead (see below), which
// hands it over a gathering at a time: the loop then takes it as it comes, unpaused.
constexpr std::uint16_t FewBytesWaiting = 10;
constexpr int FewBytesPauseMs = 10;
// A pass that finds no input waits for some (it wakes at once when a byte arrives); the
// idle passes count the milliseconds since the input stopped, so the time-out count
// counts milliseconds. It waits up to 10 ms, or up to the next time-out acknowledge when that
// is nearer, so a receive that waits costs next to no processor time. Without
// acknowledges nothing waits on the input's timing: the input gathers below the ring
// for a fifth of a second at a time, and a pass waits a little longer than that, so
// that behind a stream it wakes once a gathering, when the gathering is handed over,
// not also just before; the watcher (a key, a silence) is asked about as often.
constexpr int LongestIdleWaitMs = 10;
constexpr int LeisurelyIdleWaitMs =
    static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(platform::LeisurelyInputGathering)
            .count()) +
    20;
// The pause lasts until 10 ms after the newest byte arrived, and 10 ms at most: behind
// a flowing stream that is about the whole 10 ms, while after the last byte of a block
// (an instrument waiting for its acknowledge) the bytes left are taken at once, so the
// acknowledge follows the block's F7 by one pause, not by one pause for each of the
// last bytes. The loop notes when the ring's byte count last moved, and when the
// newest byte that moved it came in.
//
// With acknowledges on, every F7 is answered one pause after it came in, also one
// inside a stream that goes on: a pause ends by then when an F7 waits, and the
// acknowledge waits for it when the loop came to the F7 sooner.
struct StreamWatch {
  std::uint32_t stored = 0;
  platform::Instant lastArrival{0};
  std::uint32_t endsCopied = 0;  // F7 bytes copied, the ring's numbering of them
  // A time that has passed for certain: a pause that ends by then is over without a look
  // at the clock, which is read once for each pause rather than for each byte after it.
  platform::Instant passed{0};
};

// When the next F7 that waits in the ring (or the one just copied, before it is
// counted) is due to be answered; nothing when none waits.
std::optional<platform::Instant> NextEndDue(const StreamWatch& watch) {
  const std::optional<platform::Instant> arrival = midiport::EndArrival(watch.endsCopied);
  if (!arrival) return std::nullopt;
  // An F7 whose time is no longer kept came long ago: it is due at once.
  if (*arrival == platform::Instant::min()) return platform::Instant{0};
  return *arrival + platform::Milliseconds(FewBytesPauseMs);
}

void NoteArrivals(StreamWatch& watch) {
  const std::uint32_t stored = midiport::InputRing.storedSinceReset.load(std::memory_order_acquire);
  if (stored == watch.stored) return;
  watch.stored = stored;
  // Bytes whose delivery the clock has not heard of yet have arrived by now.
  const platform::Instant delivered = platform::LastInputTime();
  watch.lastArrival = delivered > watch.lastArrival ? delivered : platform::Now();
}

void PauseForSlowStream(StreamWatch& watch) {
  NoteArrivals(watch);
  // The newest byte came in by now, so the pause is 10 ms at most.
  platform::Instant end = watch.lastArrival + platform::Milliseconds(FewBytesPauseMs);
  bool answersAnEnd = false;
  if (settings::Settings.AckEnabled) {
    if (const std::optional<platform::Instant> due = NextEndDue(watch); due && *due <= end) {
      end = *due;
      answersAnEnd = true;
    }
  }
  if (end <= watch.passed) return;
  // One wake-up: bytes that arrive meanwhile are either ten or more when it ends, or
  // earn the next pause, which runs from them. A pause that ends in an acknowledge is
  // waited out to the microsecond, as a send's pauses are.
  const platform::Instant now = platform::Now();
  if (now < end) answersAnEnd ? platform::DelayUntilExactly(end) : platform::DelayUntil(end);
  watch.passed = std::max(now, end);
}

// The ring has been written over before the loop could read it: 65000 or more bytes
// are waiting. (With exactly 65000 waiting, writeIndex even equals ByteCount, and the
// ring would look empty.)
bool RingOverrun() {
  const std::uint32_t stored = midiport::InputRing.storedSinceReset.load(std::memory_order_acquire);
  const auto waiting =
      static_cast<std::int64_t>(stored) - static_cast<std::int64_t>(store::TotalBytes());
  return waiting >= midiport::InputRingSize;
}

// The loop reads the ring at the buffer's own position: ring position n holds the byte
// for position n of the current segment, and both start again at 1 together.
static_assert(store::SegmentSize == midiport::InputRingSize,
              "a segment must be exactly as long as the input ring");

// One byte more from the ring into the buffer; the byte for a full segment starts
// the next one. Returns how the receive must end, or nothing to go on.
std::optional<ReceiveEnd> CopyNextByte(StreamWatch& watch, const ReceiveWatchRecord& face) {
  store::DumpBufferRecord& buffer = store::DumpBuffer;
  ++buffer.ByteCount;
  if (settings::Settings.AckEnabled &&
      midiport::BytesStoredAfter(buffer.ByteCount) < FewBytesWaiting) {
    PauseForSlowStream(watch);
  }

  if (buffer.ByteCount == store::SegmentSize + 1) {
    buffer.ByteCount = 1;
    // Slot 3 present means every extra slot is: the dump is too large.
    const bool allSlotsTaken = static_cast<bool>(buffer.Slot(store::SegmentSlots - 1));
    if (!store::StartNextSegment())
      return allSlotsTaken ? ReceiveEnd::Overflow : ReceiveEnd::NoMemory;
  }
  const std::uint8_t byte = midiport::InputRing.At(buffer.ByteCount);
  buffer.Current()[buffer.ByteCount - 1u] = byte;
  if (byte == sysex::midi::EndOfExclusive) {
    if (settings::Settings.AckEnabled) {
      const platform::Instant due = NextEndDue(watch).value_or(platform::Instant{0});
      // Waited out to the microsecond, as a send's pauses are: a wake-up's lateness
      // would add to every block's answer.
      if (platform::Now() < due) platform::DelayUntilExactly(due);
      SendAcknowledge();
    }
    ++watch.endsCopied;
  }
  face.byteCopied(byte);
  return std::nullopt;
}

// One byte, or without acknowledges every byte that waits as the pass begins: nothing
// in their copying then waits on time, so the watcher, asked once after them, is asked
// microseconds after it would have been after each.
std::optional<ReceiveEnd> CopyWaitingBytes(StreamWatch& watch, const ReceiveWatchRecord& face) {
  const std::uint16_t waiting = midiport::BytesStoredAfter(store::DumpBuffer.ByteCount);
  std::uint16_t count = settings::Settings.AckEnabled ? 1 : std::max<std::uint16_t>(waiting, 1);
  for (; count > 0; --count) {
    if (RingOverrun()) return ReceiveEnd::Overrun;
    if (const std::optional<ReceiveEnd> end = CopyNextByte(watch, face)) return end;
  }
  return std::nullopt;
}

// When a pass that found no input stops waiting for some: up to 10 ms after it began (a
// fifth of a second and more without acknowledges), or at the time-out acknowledge when
// that is nearer, the idle time's start and the count's milliseconds after it; a wait
// lasts a millisecond at least.
platform::Instant IdleWaitEnd(platform::Instant waitStart, platform::Instant idleSince) {
  if (!settings::Settings.AckEnabled)
    return waitStart + platform::Milliseconds(LeisurelyIdleWaitMs);
  const platform::Instant longest = waitStart + platform::Milliseconds(LongestIdleWaitMs);
  if (!settings::Settings.UseTimeOut) return longest;
  const platform::Instant timeOut =
      idleSince + platform::Milliseconds(settings::Settings.TimeOutCount + 1);
  return std::clamp(timeOut, waitStart + platform::Milliseconds(1), longest);
}

// Whole milliseconds since `start`, rounded down.
std::int32_t MillisecondsSince(platform::Instant start) {
  const auto elapsed = platform::Now() - start;
  return static_cast<std::int32_t>(std::chrono::floor<std::chrono::milliseconds>(elapsed).count());
}

// Copies until the watcher stops the receive or the dump cannot be kept.
ReceiveEnd CopyUntilEnd(const ReceiveWatchRecord& face) {
  std::int32_t idlePasses = 0;
  platform::Instant idleSince{0};  // the start of the first idle pass since a byte or an ack
  StreamWatch watch;
  for (;;) {
    // Taken before the ring is looked at: a byte stored after the look ends the wait.
    const std::uint64_t inputMark = platform::InputMark();
    // Bytes lost on the way to the ring leave a hole in the dump as an overrun does.
    if (RingOverrun() || midiport::InputLostBeforeRing()) return ReceiveEnd::Overrun;
    if (midiport::InputRing.writeIndex.load(std::memory_order_acquire) !=
        store::DumpBuffer.ByteCount) {
      idlePasses = 0;
      if (const std::optional<ReceiveEnd> end = CopyWaitingBytes(watch, face)) return *end;
    } else {
      // Looked at before the ring again: what came before the end is copied first.
      if (midiport::InputSideGone() &&
          midiport::InputRing.writeIndex.load(std::memory_order_acquire) ==
              store::DumpBuffer.ByteCount) {
        return ReceiveEnd::HungUp;
      }
      const platform::Instant waitStart = platform::Now();
      if (idlePasses == 0) idleSince = waitStart;
      platform::Instant waitEnd = IdleWaitEnd(waitStart, idleSince);
      if (face.askBy) waitEnd = std::min(waitEnd, face.askBy());
      platform::WaitForInputUntil(waitEnd, inputMark);
      NoteArrivals(watch);
      // The idle passes are the whole milliseconds since the idle time began, one a pass
      // at least: counted from that one start, the lateness of each wake-up does not add
      // up, and a wait that input cut short counts only the time it lasted.
      if (settings::Settings.UseTimeOut) {
        idlePasses = std::max(idlePasses + 1, MillisecondsSince(idleSince));
      }
    }
    if (settings::Settings.AckEnabled && idlePasses > settings::Settings.TimeOutCount) {
      SendAcknowledge();
      idlePasses = 0;
    }
    if (face.stopWanted()) return ReceiveEnd::Stopped;
  }
}

}  // namespace

std::string_view ReceiveEndText(ReceiveEnd end) {
  switch (end) {
    case ReceiveEnd::Stopped:
      return {};
    case ReceiveEnd::Overflow:
      return " AAAARRGG.......  This is TOO MUCH for me ! ";
    case ReceiveEnd::NoMemory:
      return " AAAARRGG.......  No memory left for more of this dump ! ";
    case ReceiveEnd::Overrun:
      return " AAAARRGG.......  Data came in too fast: dump lost ! ";
    case ReceiveEnd::HungUp:
      return " AAAARRGG.......  The MIDI port went away during the dump ! ";
  }
  return {};
}

ReceiveEnd RunReceiveLoop(const ReceiveWatchRecord& face) {
  // An acknowledge after each F7 is timed from when the F7 came in, so the input is
  // taken as it comes; otherwise it may gather below the ring about as long as the
  // loop's own pause.
  platform::SetInputGathering(settings::Settings.AckEnabled ? platform::InputAsItComes
                                                            : platform::LeisurelyInputGathering);
  const ReceiveEnd end = CopyUntilEnd(face);
  platform::SetInputGathering(platform::PromptInputGathering);
  return end;
}

}  // namespace vostrika::transfer
