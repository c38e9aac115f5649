// The input ring: 65000 bytes at positions 1..65000 that the input interrupt fills
// and the receive loop drains. The ring keeps no read position: the reader's own
// position (ByteCount) says what it has taken.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace vostrika::midiport {

inline constexpr std::uint16_t InputRingSize = 65000;

struct InputRingRecord {
  // Taken by StartMidiPort, given back by StopMidiPort.
  std::unique_ptr<std::array<std::uint8_t, InputRingSize>> data;
  // 0 after a reset, else the position of the byte stored last. The interrupt side
  // stores the byte first and then publishes the position (release); the reader
  // loads it with acquire before it reads the byte.
  std::atomic<std::uint16_t> writeIndex{0};
  // Bytes stored since the last reset (not wrapped): lets the reader see an overrun.
  std::atomic<std::uint32_t> storedSinceReset{0};

  // The byte at a position 1..65000.
  std::uint8_t At(std::uint16_t position) const { return (*data)[position - 1u]; }
};

extern InputRingRecord InputRing;

// Sets writeIndex to 0: input received until now is dropped.
void ResetInputRing();

}  // namespace vostrika::midiport
