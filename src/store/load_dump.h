// Loading a dump file of the data directory into the dump buffer. A file whose first
// byte is not F0 is foreign: it is cut down to its bytes from the first F0 to the last
// F7, or, when it is a Standard MIDI File, to the messages of its exclusive events, and
// offered for saving as a dump file of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vostrika::store {

// The user picks a file matching DataDirectory + "*." + Extension; it is read into
// the buffer (up to four segments), converted when foreign, then saved.
void LoadDump();

// DataDirectory + "*." + Extension: the dump files that Load and Delete offer.
std::string DumpFileMask();
// Whether anything matches the mask; when nothing does, says so and waits for a key.
bool AnyDumpFiles(std::string_view mask);
// " Hit ESC To Cancel " on row 25 while the picker is up, and its removal.
void ShowCancelHint();
void RemoveCancelHint();

// The words of the two refusals of a file read.
inline constexpr std::string_view TooMuchText = " NO, NO, NO !!!!  This is TOO MUCH for me ! ";
inline constexpr std::string_view NotProcessableText = " Sorry, this file can not be processed  ";

// What reading a file into the buffer came to.
enum class DumpFileRead {
  Loaded,          // a dump file, as it is
  Converted,       // a foreign file, cut to the bytes from its first F0 to its last F7,
                   // or the messages of a Standard MIDI File
  NoBytes,         // an empty file
  Unreadable,      // open or read failed, or a malformed Standard MIDI File: the buffer
                   // is empty
  TooMuch,         // longer than four segments: the first 65000 bytes stay
  NotProcessable,  // foreign, and no F7 in its last segment; or a Standard MIDI File
                   // without exclusive events
};

// How the dump came out of the file.
struct DumpFileSource {
  enum class Kind : std::uint8_t { DumpFile, ForeignFile, StandardMidiFile };
  Kind kind = Kind::DumpFile;
  std::uint64_t headerBytes = 0;   // ForeignFile: before its first F0
  std::uint64_t trailerBytes = 0;  // ForeignFile: after its last F7
  std::size_t sysexEvents = 0;     // StandardMidiFile: its F0 and F7 events
};

// Reads the file at `path` into the buffer, replacing what it held; the reason of an
// Unreadable outcome is in `error`, how the file was read in `source`. Neither the label
// nor the screen is touched. The command line reads files the same way.
DumpFileRead ReadDumpFile(std::string_view path, std::string* error = nullptr,
                          DumpFileSource* source = nullptr);

}  // namespace vostrika::store
