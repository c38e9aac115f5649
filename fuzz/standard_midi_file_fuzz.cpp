// Standard MIDI Files through the reader. Byte 0 picks how the input is used:
//  - below 80h, as a recipe: the reader must take out exactly the messages that a file
//    built from it holds, whatever notes, running status, meta events and F7 events
//    stand around and between them;
//  - from 80h on, as a file of its own after "MThd": whatever it holds, the reader must
//    end with a dump or a reason, never read outside the bytes, and give no more bytes
//    than the file has.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "sysex/standard_midi_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t RawInput = 0x80;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "Standard MIDI File reader: %s\n", what);
  std::abort();
}

void BigEndian(Bytes& out, std::uint32_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

void VariableLength(Bytes& out, std::uint32_t value) {
  Bytes groups{static_cast<std::uint8_t>(value & 0x7F)};
  while ((value >>= 7) != 0)
    groups.insert(groups.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
  out.insert(out.end(), groups.begin(), groups.end());
}

// Reads the recipe a byte at a time; past its end every byte is 0.
struct Recipe {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool Done() const { return at >= size; }
  std::uint8_t Next() { return at < size ? data[at++] : 0; }
};

struct Built {
  Bytes file;
  Bytes dump;  // what the reader must give
};

// One track of events from the recipe; format 0 or 2, so the messages stay in file order.
Built Build(Recipe recipe) {
  Built built;
  Bytes track;
  bool open = false;                 // an F0 event's message waits for its F7
  std::size_t runningDataBytes = 0;  // of the status in force; 0 when none is
  while (!recipe.Done()) {
    const std::uint8_t kind = recipe.Next();
    VariableLength(track, static_cast<std::uint32_t>(recipe.Next()) * (kind & 0x0F));
    const std::size_t length = recipe.Next() % 24;
    Bytes payload;
    for (std::size_t i = 0; i < length; ++i) payload.push_back(recipe.Next() & 0x7F);
    const bool ends = (kind & 0x10) != 0;
    if (ends) payload.push_back(0xF7);
    switch ((kind >> 5) % 6) {
      case 0:  // an F0 event
        track.push_back(0xF0);
        VariableLength(track, static_cast<std::uint32_t>(payload.size()));
        track.insert(track.end(), payload.begin(), payload.end());
        built.dump.push_back(0xF0);
        built.dump.insert(built.dump.end(), payload.begin(), payload.end());
        open = !ends;
        runningDataBytes = 0;
        break;
      case 1:  // an F7 event: the rest of an open message, or an escape
        track.push_back(0xF7);
        VariableLength(track, static_cast<std::uint32_t>(payload.size()));
        track.insert(track.end(), payload.begin(), payload.end());
        built.dump.insert(built.dump.end(), payload.begin(), payload.end());
        open = open && !ends;
        runningDataBytes = 0;
        break;
      case 2:  // a note with its status
        track.insert(track.end(), {static_cast<std::uint8_t>(0x90 | (kind & 0x0F)), 0x3C, 0x40});
        runningDataBytes = 2;
        break;
      case 3:  // a note in running status, where one is in force
        if (runningDataBytes == 0) {
          track.insert(track.end(), {0xC0, 0x05});
          runningDataBytes = 1;
        } else {
          track.insert(track.end(), {0x3E, 0x40});
          track.resize(track.size() - (2 - runningDataBytes));
        }
        break;
      case 4:  // a meta event
        track.insert(track.end(), {0xFF, 0x01});
        VariableLength(track, static_cast<std::uint32_t>(payload.size()));
        track.insert(track.end(), payload.begin(), payload.end());
        runningDataBytes = 0;
        break;
      default:  // a program change with its status
        track.insert(track.end(), {0xC3, static_cast<std::uint8_t>(length)});
        runningDataBytes = 1;
        break;
    }
  }
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
  const std::string_view header = "MThd";
  built.file.assign(header.begin(), header.end());
  BigEndian(built.file, 6, 4);
  BigEndian(built.file, recipe.size % 2 == 0 ? 0 : 2, 2);
  BigEndian(built.file, 1, 2);
  BigEndian(built.file, 96, 2);
  const std::string_view trackType = "MTrk";
  built.file.insert(built.file.end(), trackType.begin(), trackType.end());
  BigEndian(built.file, static_cast<std::uint32_t>(track.size()), 4);
  built.file.insert(built.file.end(), track.begin(), track.end());
  return built;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if ((data[0] & RawInput) != 0) {
    Bytes file = {'M', 'T', 'h', 'd'};
    file.insert(file.end(), data + 1, data + size);
    const vostrika::sysex::StandardMidiFileReading reading =
        vostrika::sysex::ReadStandardMidiFile(file);
    if (reading.file && reading.file->dump.size() > file.size()) Fail("more bytes than the file");
    if (!reading.file && reading.error.empty()) Fail("refused without a reason");
    return 0;
  }
  const Built built = Build({data + 1, size - 1});
  const vostrika::sysex::StandardMidiFileReading reading =
      vostrika::sysex::ReadStandardMidiFile(built.file);
  if (!reading.file) Fail("a well-formed file refused");
  if (reading.file->dump != built.dump) Fail("other messages than the file holds");
  return 0;
}
