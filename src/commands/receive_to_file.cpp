#include "commands/receive_to_file.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/check_dump_files.h"
#include "commands/list_requests.h"
#include "commands/progress_line.h"
#include "commands/say.h"
#include "commands/unattended_run.h"
#include "midiport/input_ring.h"
#include "platform/dos/exit_codes.h"
#include "platform/dos/file_replacement.h"
#include "platform/dos/program_end.h"
#include "platform/time/clock.h"
#include "store/dump_buffer.h"
#include "text/strings.h"
#include "transfer/receive_loop.h"
#include "transfer/request_compiler.h"
#include "transfer/request_file.h"
#include "transfer/send_request.h"

namespace vostrika::commands {

namespace {

struct EntryRecord {
  int number = 0;    // in the pick list: 1 is the panel dump
  std::string name;  // as the list shows it
  std::string line;  // the entry line; empty for the panel dump
};

bool IsNumber(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The entry that ENTRY names: its number in the pick list, or its name, case ignored.
std::optional<EntryRecord> FindEntry(std::string_view entry, std::string_view directory,
                                     std::ostream& err) {
  const std::optional<transfer::RequestListRecord> list = ReadRequestListTelling(directory, err);
  if (!list) return std::nullopt;
  std::vector<int> numbers;
  if (IsNumber(entry)) {
    const int number = entry.size() <= 3 ? std::stoi(std::string(entry)) : 0;
    if (number < 1 || number > list->count) {
      Say(err, std::string(transfer::RequestFileShownName) + " has no entry " + std::string(entry) +
                   " (the entries are 1 to " + std::to_string(list->count) + ")");
      return std::nullopt;
    }
    numbers.push_back(number);
  } else {
    const std::string wanted = text::UpperCase(entry);
    for (int number = 1; number <= list->count; ++number) {
      const std::string& name = list->slots[static_cast<std::size_t>(number - 1)];
      if (text::UpperCase(name) == wanted) numbers.push_back(number);
    }
    if (numbers.empty()) {
      Say(err, "no entry of " + std::string(transfer::RequestFileShownName) + " is named " +
                   Quoted(entry) + " (see --list-requests)");
      return std::nullopt;
    }
    if (numbers.size() > 1) {
      Say(err, "entries " + std::to_string(numbers[0]) + " and " + std::to_string(numbers[1]) +
                   " of " + std::string(transfer::RequestFileShownName) + " are both named " +
                   Quoted(entry) + ": give the number");
      return std::nullopt;
    }
  }
  const auto slot = static_cast<std::size_t>(numbers.front() - 1);
  return EntryRecord{numbers.front(), list->slots[slot], list->lines[slot]};
}

// The request of the entry, compiled with the values given; none for an entry that
// sends nothing (the panel dump, an entry without words). False when it cannot be sent.
bool CompileEntry(const EntryRecord& entry, const std::vector<AskedValueRecord>& values,
                  std::optional<transfer::DumpRequestRecord>& request, std::ostream& err) {
  const std::string words = transfer::RequestWords(entry.line);
  if (text::WordCount(words) == 0) {
    if (values.empty()) return true;
    Say(err, "entry " + Quoted(entry.name) + " asks for no value " + Quoted(values.front().word));
    return false;
  }
  std::vector<std::string> asked;
  std::vector<std::string> unanswered;
  const transfer::AskValue ask = [&](std::string_view prompt) -> std::uint8_t {
    asked.emplace_back(prompt);
    // A prompt has one value at most (the command line refuses two); the prompt word is
    // upper case already.
    for (auto value = values.rbegin(); value != values.rend(); ++value) {
      if (text::UpperCase(value->word) == prompt) {
        return static_cast<std::uint8_t>(value->value);
      }
    }
    if (std::find(unanswered.begin(), unanswered.end(), prompt) == unanswered.end()) {
      unanswered.emplace_back(prompt);
    }
    return 0;
  };
  const transfer::CompileResult compiled = transfer::CompileRequest(words, ask);
  if (compiled.outcome != transfer::CompileOutcome::Compiled) {
    Say(err, transfer::RefusalText(compiled.outcome));
    return false;
  }
  if (!unanswered.empty()) {
    const std::string prompt = text::Quote(unanswered.front(), text::QuoteStyle::AsNeeded);
    Say(err, "entry " + Quoted(entry.name) + " asks for " + prompt +
                 ": answer it with --value=" + prompt + "=N");
    return false;
  }
  for (const AskedValueRecord& value : values) {
    const std::string word = text::UpperCase(value.word);
    if (std::find(asked.begin(), asked.end(), word) != asked.end()) continue;
    Say(err, "entry " + Quoted(entry.name) + " asks for no value " + Quoted(value.word));
    return false;
  }
  request = compiled.request;
  return true;
}

// The output file made ready before anything is sent, under its path as typed: the name
// free (or --force given), no directory or device there, the temporary file that the
// save gives the name made in its folder. False, told, when it cannot be. What a receive
// killed there before left is removed: start-up cleans only the dump directory.
bool PrepareOutput(const ReceiveOptionsRecord& options, platform::dosfs::PreparedFile& output,
                   std::ostream& err) {
  const std::string& path = options.outputPath;
  std::string error;
  switch (output.Prepare(path, options.force, &error)) {
    case platform::dosfs::PreparedFile::Outcome::Ready:
      platform::dosfs::RemoveAbandonedTemporaries(
          std::filesystem::path(path).parent_path().string());
      return true;
    case platform::dosfs::PreparedFile::Outcome::NameTaken:
      Say(err, Quoted(path) + " exists; --force replaces it");
      return false;
    case platform::dosfs::PreparedFile::Outcome::Refused:
      break;
  }
  Say(err, PathFailureText(path, "written", error));
  return false;
}

// Stops the loop after the silence that ends a dump, or when the first byte is too long
// in coming. Asked once a pass: a pass that copied bytes (without acknowledges, all that
// waited) notes when on the coarse clock; one that waited looks at the precise one, which
// ended the wait at the time askBy gave.
struct SilenceWatchRecord {
  platform::Instant start{0};
  std::uint32_t bytesSeen = 0;
  std::optional<platform::Instant> lastByte;
};

// When the silence, or the wait for the first byte, runs out.
platform::Instant SilenceEnd(const SilenceWatchRecord& watch, const ReceiveOptionsRecord& options) {
  if (watch.lastByte) return *watch.lastByte + platform::Milliseconds(options.idleMs);
  return watch.start + platform::Milliseconds(options.waitMs);
}

bool SilenceEnds(SilenceWatchRecord& watch, std::uint32_t bytes,
                 const ReceiveOptionsRecord& options) {
  if (bytes != watch.bytesSeen) {
    watch.bytesSeen = bytes;
    watch.lastByte = platform::CoarseNow();
    return false;
  }
  return platform::Now() >= SilenceEnd(watch, options);
}

// The dump to the prepared output file, whole or not at all; without --force only while
// no file stands under its name, also one that another program made during the receive.
bool SaveDump(const ReceiveOptionsRecord& options, platform::dosfs::PreparedFile& output,
              std::ostream& err) {
  std::string error;
  const std::vector<std::span<const std::uint8_t>> pieces = store::ChainPieces();
  switch (output.Finish(pieces, &error)) {
    case platform::dosfs::NewFileOutcome::Written:
      return true;
    case platform::dosfs::NewFileOutcome::NameTaken:
      Say(err, Quoted(options.outputPath) +
                   " was made while the dump came in: nothing was written; --force replaces it");
      return false;
    case platform::dosfs::NewFileOutcome::Failed:
      break;
  }
  Say(err, PathFailureText(options.outputPath, "saved", error));
  return false;
}

// What --check would say of the saved file: the exit code, and a line that says so when
// the dump is not whole and sound, or the link went away.
int TellVerdict(const ReceiveOptionsRecord& options, bool hungUp, std::ostream& err) {
  std::string words;
  const int verdict = JudgeDumpBytes(store::BufferBytes(), words);
  const std::string written = ": what came is written to " + Quoted(options.outputPath);
  if (verdict == platform::DoneExitCode) {
    if (!hungUp) return platform::DoneExitCode;
    Say(err,
        "the dump is sound as far as it came (" + words + "), but the port went away" + written);
  } else if (verdict == platform::FailedExitCode) {
    Say(err, "the dump is damaged (" + words + ")" + written);
  } else {
    Say(err, "the dump holds no system-exclusive message (" + words + ")" + written);
  }
  return platform::FailedExitCode;
}

}  // namespace

int ReceiveToFile(const ReceiveOptionsRecord& options, std::string_view directory,
                  std::ostream& err, bool errIsTerminal) {
  const std::optional<EntryRecord> entry = FindEntry(options.entry, directory, err);
  std::optional<transfer::DumpRequestRecord> request;
  platform::dosfs::PreparedFile output;
  if (!entry || !CompileEntry(*entry, options.values, request, err) ||
      !PrepareOutput(options, output, err)) {
    return platform::UnusableExitCode;
  }

  store::ResetBuffer();
  ProgressLineRecord progress = StartProgressLine(err, errIsTerminal, "receiving", "received");
  transfer::ReceiveEnd end = transfer::ReceiveEnd::Stopped;
  try {
    // Either way the input received until now is dropped: the dump is what comes next.
    if (request) {
      transfer::SendCompiledRequest(*request);
    } else {
      midiport::ResetInputRing();
    }
    SilenceWatchRecord silence;
    silence.start = platform::CoarseNow();
    end = transfer::RunReceiveLoop({[&](std::uint8_t byte) { CountByte(progress, byte); },
                                    [&] {
                                      platform::CheckForSignal();
                                      ShowProgressIfDue(progress);
                                      return SilenceEnds(silence, progress.bytes, options);
                                    },
                                    [&] { return SilenceEnd(silence, options); }});
  } catch (const platform::HaltRequest& halt) {
    EndProgressLine(progress);
    TellStop(err, halt.exitCode);
    Say(err, "nothing was written to " + Quoted(options.outputPath));
    throw;
  }
  EndProgressLine(progress);

  // A dump with a hole in it, or too much of one, is not kept; what came before the
  // port went away is.
  const bool hungUp = end == transfer::ReceiveEnd::HungUp;
  if (end != transfer::ReceiveEnd::Stopped) Say(err, transfer::ReceiveEndText(end));
  if (end != transfer::ReceiveEnd::Stopped && (!hungUp || store::BufferIsEmpty())) {
    Say(err, "nothing was written to " + Quoted(options.outputPath));
    return platform::FailedExitCode;
  }
  if (store::BufferIsEmpty()) {
    Say(err, "nothing came within " + text::SecondsText(options.waitMs) +
                 "; nothing was written to " + Quoted(options.outputPath));
    return platform::FailedExitCode;
  }
  if (!SaveDump(options, output, err)) return platform::FailedExitCode;
  return TellVerdict(options, hungUp, err);
}

}  // namespace vostrika::commands
