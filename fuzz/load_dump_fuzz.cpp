// Random files through the load and its conversion of foreign files and Standard MIDI
// Files, also those in a RIFF RMID file or behind a header. After every read the dump buffer must
// hold what a plain model of the rules says: the outcome, the current segment, the byte count,
// exactly the slots 0..current, and the bytes.
//
// Input: byte 0 picks a run of filler (its length near a segment boundary) and
// whether it comes before or after the rest, byte 1 is the filler's value, the rest
// is taken as it is. So short inputs reach the 65,000-byte boundaries.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/dump_buffer.h"
#include "store/read_dump_file.h"
#include "sysex/standard_midi_file.h"

namespace {

using vostrika::store::DumpBuffer;
using vostrika::sysex::DumpRefusal;

// What a read came to: its refusal, and whether a dump it gives is converted.
enum class DumpFileRead { Loaded, Converted, NoBytes, Unreadable, TooMuch, NotProcessable };

DumpFileRead Outcome(const vostrika::sysex::DumpFileReading& reading) {
  switch (reading.refusal) {
    case DumpRefusal::None:
      return reading.Converted() ? DumpFileRead::Converted : DumpFileRead::Loaded;
    case DumpRefusal::Empty:
      return DumpFileRead::NoBytes;
    case DumpRefusal::Unreadable:
      return DumpFileRead::Unreadable;
    case DumpRefusal::TooMuch:
      return DumpFileRead::TooMuch;
    case DumpRefusal::NotProcessable:
      return DumpFileRead::NotProcessable;
  }
  return DumpFileRead::Unreadable;
}

constexpr std::uint8_t F0 = 0xF0;
constexpr std::uint8_t F7 = 0xF7;
constexpr std::size_t Segment = 65000;
constexpr std::size_t Capacity = 4 * Segment;

constexpr std::array<std::size_t, 18> FillerLengths = {0,
                                                       1,
                                                       20,
                                                       Segment - 2,
                                                       Segment - 1,
                                                       Segment,
                                                       Segment + 1,
                                                       2 * Segment - 1,
                                                       2 * Segment,
                                                       2 * Segment + 1,
                                                       3 * Segment - 1,
                                                       3 * Segment,
                                                       3 * Segment + 1,
                                                       Capacity - 1,
                                                       Capacity,
                                                       Capacity + 1,
                                                       Capacity + 2,
                                                       300000};
constexpr std::uint8_t FillerAfterBit = 0x80;

std::vector<std::uint8_t> MakeFile(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return {data, data + size};
  const std::size_t fillerLength = FillerLengths[data[0] % FillerLengths.size()];
  const std::vector<std::uint8_t> filler(fillerLength, data[1]);
  const std::vector<std::uint8_t> rest(data + 2, data + size);
  std::vector<std::uint8_t> file;
  const bool fillerAfter = (data[0] & FillerAfterBit) != 0;
  file.insert(file.end(), fillerAfter ? rest.begin() : filler.begin(),
              fillerAfter ? rest.end() : filler.end());
  file.insert(file.end(), fillerAfter ? filler.begin() : rest.begin(),
              fillerAfter ? filler.end() : rest.end());
  return file;
}

struct Expected {
  DumpFileRead outcome = DumpFileRead::NoBytes;
  int currentSegment = 0;
  std::size_t byteCount = 0;
  std::vector<std::uint8_t> dump;
};

// A dump of `size` bytes fills the segments one after another; one that ends at a
// segment's end leaves that segment current.
void PlaceWhole(Expected& expected, std::size_t size) {
  expected.currentSegment = static_cast<int>((size - 1) / Segment);
  expected.byteCount = size - Segment * static_cast<std::size_t>(expected.currentSegment);
}

// A Standard MIDI File: its messages, as the reader takes them out, fill the buffer.
Expected MidiFileModel(const std::vector<std::uint8_t>& file) {
  Expected expected;
  const vostrika::sysex::StandardMidiFileReading reading =
      vostrika::sysex::ReadStandardMidiFile(file);
  if (!reading.file) {
    expected.outcome = DumpFileRead::Unreadable;
    return expected;
  }
  const std::vector<std::uint8_t>& dump = reading.file->dump;
  if (dump.empty()) {
    expected.outcome = DumpFileRead::NotProcessable;
    return expected;
  }
  if (dump.size() > Capacity) {
    expected.outcome = DumpFileRead::TooMuch;
    expected.byteCount = Segment;
    expected.dump.assign(dump.begin(), dump.begin() + Segment);
    return expected;
  }
  expected.outcome = DumpFileRead::Converted;
  PlaceWhole(expected, dump.size());
  expected.dump = dump;
  return expected;
}

bool TagAt(const std::vector<std::uint8_t>& file, std::size_t at, std::string_view tag) {
  return file.size() >= at + tag.size() &&
         std::equal(tag.begin(), tag.end(), file.begin() + static_cast<long>(at),
                    [](char wanted, std::uint8_t byte) { return byte == std::uint8_t(wanted); });
}

// A RIFF MIDI file: its data chunk, as far as the file goes, holds the MIDI file; none
// when it has no data chunk.
std::optional<std::vector<std::uint8_t>> RiffMidiData(const std::vector<std::uint8_t>& file) {
  std::size_t at = 12;
  while (at + 8 <= file.size()) {
    const std::size_t length = std::size_t{file[at + 4]} | std::size_t{file[at + 5]} << 8 |
                               std::size_t{file[at + 6]} << 16 | std::size_t{file[at + 7]} << 24;
    const std::size_t body = at + 8;
    if (TagAt(file, at, "data")) {
      const std::size_t end = std::min(file.size(), body + length);
      return std::vector<std::uint8_t>(file.begin() + static_cast<long>(body),
                                       file.begin() + static_cast<long>(end));
    }
    at = body + length + (length & 1);
  }
  return std::nullopt;
}

// Where a MIDI file starts behind a header: right after a MacBinary header (128 bytes,
// the first 0), or its MThd chunk header before the first F0 of the first segment.
std::size_t MidiFileStart(const std::vector<std::uint8_t>& file) {
  const std::string_view chunkHeader("MThd\0\0\0\6", 8);
  if (file.size() > 136 && file[0] == 0 && TagAt(file, 128, chunkHeader)) return 128;
  const std::size_t firstBlock = std::min(file.size(), Segment);
  for (std::size_t at = 1; at < firstBlock && file[at - 1] != F0; ++at) {
    if (file[at] == F0) break;
    if (TagAt(file, at, chunkHeader) && at + 8 <= firstBlock) return at;
  }
  return 0;
}

// The rules told plainly, over the whole file at once.
Expected Model(const std::vector<std::uint8_t>& file) {
  Expected expected;
  if (file.empty()) return expected;
  if (vostrika::sysex::IsStandardMidiFile(file)) return MidiFileModel(file);
  if (TagAt(file, 0, "RIFF") && TagAt(file, 8, "RMID")) {
    const std::optional<std::vector<std::uint8_t>> data = RiffMidiData(file);
    if (data) return MidiFileModel(*data);
    expected.outcome = DumpFileRead::Unreadable;
    return expected;
  }
  if (const std::size_t start = MidiFileStart(file); start > 0) {
    return MidiFileModel(
        std::vector<std::uint8_t>(file.begin() + static_cast<long>(start), file.end()));
  }
  std::size_t start = 0;
  const bool converted = file[0] != F0;
  if (converted) {
    const std::size_t firstBlock = std::min(file.size(), Segment);
    const auto found = std::find(file.begin(), file.begin() + static_cast<long>(firstBlock), F0);
    start = found == file.begin() + static_cast<long>(firstBlock)
                ? firstBlock - 1
                : static_cast<std::size_t>(found - file.begin());
  }
  const std::vector<std::uint8_t> data(file.begin() + static_cast<long>(start), file.end());
  if (data.size() > Capacity) {
    expected.outcome = DumpFileRead::TooMuch;
    expected.byteCount = Segment;
    expected.dump.assign(data.begin(), data.begin() + Segment);
    return expected;
  }
  PlaceWhole(expected, data.size());
  const std::size_t lastStart = Segment * static_cast<std::size_t>(expected.currentSegment);
  expected.dump = data;
  expected.outcome = DumpFileRead::Loaded;
  if (!converted) return expected;

  std::size_t end = data.size();
  while (end > lastStart && data[end - 1] != F7) --end;
  expected.outcome = end > lastStart ? DumpFileRead::Converted : DumpFileRead::NotProcessable;
  expected.byteCount = end > lastStart ? end - lastStart : 1;
  expected.dump.resize(lastStart + expected.byteCount);
  return expected;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "load invariant broken: %s\n", what);
  std::abort();
}

const std::string& ScratchFile() {
  // Never destroyed: the exit handler that removes the file still needs the name.
  static const std::string* const path = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "load-dump-fuzz-XXXXXX").string();
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) Fail("no scratch file");
    close(descriptor);
    return new std::string(pattern);
  }();
  return *path;
}

void WriteScratch(const std::vector<std::uint8_t>& bytes) {
  std::FILE* out = std::fopen(ScratchFile().c_str(), "wb");
  if (out == nullptr) Fail("scratch file not writable");
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
    Fail("scratch file not written");
  }
  std::fclose(out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vostrika::store::TakePrimarySegment();
  ScratchFile();
  std::atexit([] { std::remove(ScratchFile().c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> file = MakeFile(data, size);
  WriteScratch(file);
  const Expected expected = Model(file);

  const DumpFileRead outcome = Outcome(vostrika::store::LoadDumpFile(ScratchFile()));
  if (outcome != expected.outcome) Fail("outcome");
  if (DumpBuffer.CurrentSegment != expected.currentSegment) Fail("current segment");
  if (DumpBuffer.ByteCount != expected.byteCount) Fail("byte count");
  for (int slot = 0; slot < vostrika::store::SegmentSlots; ++slot) {
    if (static_cast<bool>(DumpBuffer.Slot(slot)) != (slot <= DumpBuffer.CurrentSegment)) {
      Fail("slots present other than 0..current");
    }
  }
  std::vector<std::uint8_t> joined;
  for (const auto piece : vostrika::store::ChainPieces())
    joined.insert(joined.end(), piece.begin(), piece.end());
  if (joined != expected.dump) Fail("bytes");
  if (vostrika::store::TotalBytes() != joined.size()) Fail("total bytes");
  return 0;
}
