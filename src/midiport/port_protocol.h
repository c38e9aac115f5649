// The MPU-401's byte-level protocol: the two ports, the status bits, the commands and
// their acknowledge, and the bounded waits for the interface.
#pragma once

#include <cstdint>

namespace vostrika::midiport {

inline constexpr std::uint16_t DataPort = 0x330;
inline constexpr std::uint16_t StatusPort = 0x331;  // read: status; write: command

namespace status {
inline constexpr std::uint8_t OutputNotReady = 0x40;
inline constexpr std::uint8_t InputEmpty = 0x80;
}  // namespace status

inline constexpr std::uint8_t ResetCommand = 0xFF;
inline constexpr std::uint8_t UartModeCommand = 0x3F;
inline constexpr std::uint8_t CommandAcknowledge = 0xFE;

// A wait for the interface reads the status port at most this often; it counts reads
// and is not timed.
inline constexpr int StatusPollLimit = 255;

// Reads the status port until `bit` is clear: true at the first such read, false when
// the last permitted read still shows it set.
bool WaitForStatusClear(std::uint8_t bit);

// The value written to the data port, or -1 when the interface never became ready.
// Interrupts stay enabled throughout.
std::int16_t WriteDataByte(std::uint8_t value);

// 254 when the interface acknowledged the command, else -1. Interrupts are off from
// just before the command is written until its acknowledge has been read (so the
// input handler cannot take it) or the wait has failed, and on when it returns.
std::int16_t SendPortCommand(std::uint8_t command);

}  // namespace vostrika::midiport
