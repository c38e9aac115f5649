#include "sysex/dump_file.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "sysex/midi_bytes.h"
#include "sysex/standard_midi_file.h"

namespace vostrika::sysex {

namespace {

using midi::EndOfExclusive;
using midi::StartOfExclusive;

// A kind of file that carries a dump among other things.
struct Container {
  DumpFileKind kind;
  // Told by the file's first segment (or the whole file when it is shorter).
  bool (*recognise)(std::span<const std::uint8_t> start);
  // Such a file is read whole before its messages are taken out; a longer one is refused.
  std::size_t longestFile;
  // Fills the reading's dump and counts, or refuses it as Unreadable with the reason.
  void (*read)(std::span<const std::uint8_t> file, DumpFileReading& reading);
};

void ReadMidiFile(std::span<const std::uint8_t> file, DumpFileReading& reading) {
  StandardMidiFileReading midi = ReadStandardMidiFile(file);
  if (!midi.file) {
    reading.refusal = DumpRefusal::Unreadable;
    reading.reason = std::move(midi.error);
    return;
  }
  reading.sysexEvents = midi.file->sysexEvents;
  reading.dump = std::move(midi.file->dump);
}

// RIFF (the Multimedia Programming Interface and Data document 1.0): "RIFF", the
// length of what follows (32 bits, low byte first), the form type, then chunks of an
// identifier, a length of the same kind and the data, padded to an even length.
constexpr std::size_t RiffHeaderBytes = 12;
constexpr std::size_t ChunkHeaderBytes = 8;
constexpr std::size_t FormTypeAt = 8;
constexpr std::string_view RiffTag = "RIFF";
constexpr std::string_view MidiForm = "RMID";
constexpr std::string_view MidiDataChunk = "data";

bool TagAt(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view tag) {
  return bytes.size() >= at + tag.size() &&
         std::equal(tag.begin(), tag.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char wanted, std::uint8_t byte) { return byte == std::uint8_t(wanted); });
}

std::uint64_t LittleEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint64_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = value << 8 | bytes[at + i];
  return value;
}

bool IsRiffMidiFile(std::span<const std::uint8_t> start) {
  return TagAt(start, 0, RiffTag) && TagAt(start, FormTypeAt, MidiForm);
}

// The Standard MIDI File of the data chunk; a chunk that runs past the end of the file
// is read as far as it goes.
void ReadRiffMidiFile(std::span<const std::uint8_t> file, DumpFileReading& reading) {
  std::uint64_t at = RiffHeaderBytes;
  while (at + ChunkHeaderBytes <= file.size()) {
    const auto chunk = static_cast<std::size_t>(at);
    const std::uint64_t length = LittleEndian32(file, chunk + 4);
    const std::size_t body = chunk + ChunkHeaderBytes;
    if (TagAt(file, chunk, MidiDataChunk)) {
      reading.headerBytes = body;
      ReadMidiFile(file.subspan(body, std::min<std::uint64_t>(length, file.size() - body)),
                   reading);
      return;
    }
    at = body + length + (length & 1);
  }
  reading.refusal = DumpRefusal::Unreadable;
  reading.reason = "a RIFF MIDI file without a data chunk";
}

// The chunk header every Standard MIDI File begins with: "MThd" and the length 6.
constexpr std::array<std::uint8_t, 8> MidiHeaderChunk = {'M', 'T', 'h', 'd', 0, 0, 0, 6};

// A MacBinary header is 128 bytes and begins with a 0; its dates and checksum may hold
// any byte, an F0 too.
constexpr std::size_t MacBinaryHeaderBytes = 128;

// Where a Standard MIDI File starts behind a header: its MThd chunk header before the
// first F0, or right after a MacBinary header; none at the file's start (that is a
// Standard MIDI File itself) or when none comes first.
std::optional<std::size_t> MidiFileBehindHeader(std::span<const std::uint8_t> file) {
  if (file.size() > MacBinaryHeaderBytes + MidiHeaderChunk.size() && file.front() == 0 &&
      std::equal(MidiHeaderChunk.begin(), MidiHeaderChunk.end(),
                 file.begin() + MacBinaryHeaderBytes)) {
    return MacBinaryHeaderBytes;
  }
  const auto firstStart = std::find(file.begin(), file.end(), StartOfExclusive);
  const auto found =
      std::search(file.begin(), firstStart, MidiHeaderChunk.begin(), MidiHeaderChunk.end());
  if (found == firstStart || found == file.begin()) return std::nullopt;
  return static_cast<std::size_t>(found - file.begin());
}

bool HasMidiFileBehindHeader(std::span<const std::uint8_t> start) {
  return MidiFileBehindHeader(start).has_value();
}

void ReadMidiFileBehindHeader(std::span<const std::uint8_t> file, DumpFileReading& reading) {
  const std::size_t at = MidiFileBehindHeader(file).value_or(0);
  reading.headerBytes = at;
  ReadMidiFile(file.subspan(at), reading);
}

// A Standard MIDI File this large holds far more than any buffer could.
constexpr std::size_t LongestMidiFile = 16u << 20;
// The same behind a header or in a RIFF file, with room for what stands before it.
constexpr std::size_t LongestWrappedMidiFile = LongestMidiFile + (64u << 10);

constexpr Container Containers[] = {
    {DumpFileKind::StandardMidiFile, IsStandardMidiFile, LongestMidiFile, ReadMidiFile},
    {DumpFileKind::RiffMidiFile, IsRiffMidiFile, LongestWrappedMidiFile, ReadRiffMidiFile},
    {DumpFileKind::StandardMidiFile, HasMidiFileBehindHeader, LongestWrappedMidiFile,
     ReadMidiFileBehindHeader},
};

const Container* RecognisedContainer(std::span<const std::uint8_t> start) {
  for (const Container& container : Containers) {
    if (container.recognise(start)) return &container;
  }
  return nullptr;
}

void Refuse(DumpFileReading& reading, DumpRefusal refusal, std::string reason) {
  reading.refusal = refusal;
  reading.reason = std::move(reason);
}

// The dump, or for one longer than the buffer holds the refusal and the dump's first
// segment, which the buffer keeps.
void TakeDump(DumpFileReading& reading, std::span<const std::uint8_t> dump, DumpBufferShape shape) {
  if (dump.size() > shape.Capacity()) {
    Refuse(reading, DumpRefusal::TooMuch,
           "longer than the " + std::to_string(shape.Capacity()) + " bytes the buffer holds");
    dump = dump.first(shape.segmentBytes);
  }
  reading.dump.assign(dump.begin(), dump.end());
}

DumpFileReading ReadContainer(const Container& container, std::span<const std::uint8_t> file,
                              DumpBufferShape shape) {
  DumpFileReading reading;
  reading.kind = container.kind;
  if (file.size() > container.longestFile) {
    Refuse(reading, DumpRefusal::Unreadable,
           "longer than " + std::to_string(container.longestFile) + " bytes");
    return reading;
  }
  container.read(file, reading);
  if (reading.refusal != DumpRefusal::None) return reading;
  if (reading.dump.empty()) {
    Refuse(reading, DumpRefusal::NotProcessable, "no system-exclusive event in it");
    return reading;
  }
  const std::vector<std::uint8_t> messages = std::move(reading.dump);
  TakeDump(reading, messages, shape);
  return reading;
}

DumpFileReading ReadForeign(std::span<const std::uint8_t> file, DumpBufferShape shape) {
  DumpFileReading reading;
  reading.kind = DumpFileKind::Foreign;
  const auto firstSegment = file.first(std::min(file.size(), shape.segmentBytes));
  const auto found = std::find(firstSegment.begin(), firstSegment.end(), StartOfExclusive);
  const std::size_t start = found == firstSegment.end()
                                ? firstSegment.size() - 1
                                : static_cast<std::size_t>(found - firstSegment.begin());
  reading.headerBytes = start;
  const auto fromStart = file.subspan(start);
  if (fromStart.size() > shape.Capacity()) {
    TakeDump(reading, fromStart, shape);
    return reading;
  }

  // Only the last segment is searched for the end of the dump. A dump that ends at a
  // segment's end has that full segment last.
  const std::size_t lastSegment = (fromStart.size() - 1) / shape.segmentBytes * shape.segmentBytes;
  std::size_t end = fromStart.size();
  while (end > lastSegment && fromStart[end - 1] != EndOfExclusive) --end;
  if (end == lastSegment) {
    Refuse(reading, DumpRefusal::NotProcessable, "no F7 ends a message in it");
    end = lastSegment + 1;  // the walk back stops at the segment's first byte
  }
  reading.dump.assign(fromStart.begin(), fromStart.begin() + static_cast<std::ptrdiff_t>(end));
  if (reading.refusal == DumpRefusal::None) reading.trailerBytes = fromStart.size() - end;
  return reading;
}

}  // namespace

std::size_t DumpFileBytesNeeded(std::span<const std::uint8_t> start, DumpBufferShape shape) {
  const Container* container = RecognisedContainer(start);
  // A foreign file's dump may start as late as its first segment's last byte.
  return container != nullptr ? container->longestFile + 1 : shape.segmentBytes + shape.Capacity();
}

DumpFileReading ReadDumpFile(std::span<const std::uint8_t> file, DumpBufferShape shape) {
  if (file.empty()) {
    DumpFileReading reading;
    Refuse(reading, DumpRefusal::Empty, "the file is empty");
    return reading;
  }
  if (const Container* container =
          RecognisedContainer(file.first(std::min(file.size(), shape.segmentBytes)))) {
    return ReadContainer(*container, file, shape);
  }
  if (file.front() != StartOfExclusive) return ReadForeign(file, shape);
  DumpFileReading reading;
  TakeDump(reading, file, shape);
  return reading;
}

DumpFileReading UnreadableDumpFile(std::string reason) {
  DumpFileReading reading;
  Refuse(reading, DumpRefusal::Unreadable, std::move(reason));
  return reading;
}

}  // namespace vostrika::sysex
