// The system-exclusive messages of a Standard MIDI File (format 0, 1 or 2, every track).
// An F0 event is F0 and the event's bytes; F7 events continue a message that an F0
// event left without its F7, or else carry their bytes as they are (an escape); channel
// messages (with running status) and meta events are skipped. In a format 1 file the
// tracks play at once, so the messages of all tracks come in the order of their times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vostrika::sysex {

// Whether the bytes begin as a Standard MIDI File does ("MThd").
bool IsStandardMidiFile(std::span<const std::uint8_t> file);

struct StandardMidiFile {
  int format = 0;
  std::size_t tracks = 0;
  std::size_t sysexEvents = 0;  // F0 and F7 events
  std::vector<std::uint8_t> dump;
};

struct StandardMidiFileReading {
  std::optional<StandardMidiFile> file;
  std::string error;  // why the file could not be read, when `file` is empty
};

StandardMidiFileReading ReadStandardMidiFile(std::span<const std::uint8_t> file);

}  // namespace vostrika::sysex
