// The one way the system sends a MIDI byte: with retries, the failure stop when the
// interface refuses it, test mode's hex display, and the pause after each byte.
#pragma once

#include <cstdint>

namespace vostrika::midiport {

namespace send_kind {
inline constexpr std::uint8_t MidiData = 1;     // through the data port
inline constexpr std::uint8_t PortCommand = 2;  // as an interface command
}  // namespace send_kind

// Attempts per byte before the failure stop.
inline constexpr int SendAttemptLimit = 149;
// Every byte is followed by this pause; an F7 also by the block delay.
inline constexpr int PauseAfterEveryByteMs = 1;

inline constexpr const char* SendFailureText =
    " Cannot Sent Data To Mpu. Check Interface and Cable ";

// Returns 0 once the byte has gone out (or has been shown, in test mode); any kind but
// MidiData and PortCommand sends nothing but still pauses. When the interface refuses
// the byte SendAttemptLimit times, shows the failure text, waits for a key and halts
// with exit code 1.
std::int16_t SendMidiByte(std::uint8_t kind, std::uint8_t value);

}  // namespace vostrika::midiport
