// Turns the bytes that the interface sends one at a time into whole MIDI messages, for the
// links whose stacks carry messages rather than bytes (the ALSA sequencer, JACK).
//
// - System exclusive: F0 up to its F7 is one message; a long one is handed on in pieces of at
//   most `sysexPieceLimit` bytes, since some stacks drop a large message without a word.
// - Channel messages by their length, with running status.
// - Real-time bytes (F8..FF) are messages of their own at once, also inside an exclusive.
// - A status byte inside an exclusive ends it: the exclusive goes as it stands.
// - Data bytes without a status to belong to are dropped, as a receiver on the wire drops them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace vostrika::platform {

class MidiMessageAssembler {
 public:
  using Emit = std::function<void(std::span<const std::uint8_t>)>;

  MidiMessageAssembler(std::size_t sysexPieceLimit, Emit emit)
      : sysexPieceLimit_(sysexPieceLimit), emit_(std::move(emit)) {}

  void Push(std::uint8_t byte);

 private:
  void StartMessage(std::uint8_t status);
  void EmitPending();

  std::size_t sysexPieceLimit_;
  Emit emit_;
  std::vector<std::uint8_t> pending_;
  bool inExclusive_ = false;
  std::uint8_t runningStatus_ = 0;  // 0: none
  std::size_t dataBytesExpected_ = 0;
};

// How many data bytes follow a status byte (0 for F0, which runs to its F7).
std::size_t DataBytesAfter(std::uint8_t status);

}  // namespace vostrika::platform
