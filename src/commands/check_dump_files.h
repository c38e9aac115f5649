// --check FILE...: whether dump files are whole. For each file, how it was read, one line
// for each system-exclusive message (its number, offset, length, maker, what it is, the
// verdict) followed by one for each patch it holds (its kind, its slot, its name), the
// bytes outside messages, and a summary: the verdicts counted, the patches by their slots,
// and whole or incomplete where a format declares what a whole dump is. Plain lines, so
// that grep and diff work on the report: comparing two backups is a diff of their
// reports. With --like, each file's shape is held against a reference's. The report is a
// face of sysex::CheckDump (sysex/dump_check.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "sysex/dump_check.h"
#include "sysex/dump_file.h"

namespace vostrika::commands {

// Writes the report on `out`, or with `options.json` one JSON document of every file, and
// the reasons of files that cannot be read on `errors`; returns the exit code, the
// highest that any file earned: DoneExitCode when every file is sound, FailedExitCode
// when a message is damaged, a dump incomplete, or a file shaped otherwise than the
// reference of `options.like` (whose line before the summary says how),
// UnusableExitCode when a file could not be read (platform/dos/exit_codes.h). A
// reference that cannot be read ends it at once with UnusableExitCode, nothing reported.
int CheckDumpFiles(std::span<const std::string> paths, std::ostream& out, std::ostream& errors,
                   const ReportOptionsRecord& options = {});

// What --check makes of a file that would hold `bytes`, without the report: what a
// receive says of the dump it saves, and what a send checks first. The exit code as
// above, and in `words` the summary without its verdict ("2 messages: 1 ok, 1 cut off")
// or why the reading gave no dump ("no F7 ends a message in it"). With `damage`, the
// report's lines that make the dump damaged are put there, without their indent.
int JudgeDumpBytes(std::span<const std::uint8_t> bytes, std::string& words,
                   std::vector<std::string>* damage = nullptr);

// A dump file read as --check reads it, its path as typed, and checked.
struct CheckedDumpFileRecord {
  std::string path;
  sysex::DumpFileReading reading;
  sysex::DumpCheck checked;
};

// The file at `path` read and checked; none when it cannot be read, which is told on
// `errors`: the reference of --like, each dump of --diff.
std::optional<CheckedDumpFileRecord> ReadCheckedDumpFile(const std::string& path,
                                                         std::ostream& errors);

// The report's words that --diff shares: how a file was read ("raw dump, 2272 bytes"),
// the line of message `number` (from 1), and the line of a patch under it
// ("    voice 1 "Glass Bell"").
std::string HowRead(const sysex::DumpFileReading& reading);
std::string MessageLine(std::size_t number, const sysex::CheckedMessage& entry);
std::string PatchLine(const sysex::Patch& patch);

}  // namespace vostrika::commands
