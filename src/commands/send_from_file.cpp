#include "commands/send_from_file.h"

#include <span>
#include <string>
#include <vector>

#include "commands/check_dump_files.h"
#include "commands/progress_line.h"
#include "commands/say.h"
#include "commands/unattended_run.h"
#include "platform/dos/dosfs.h"
#include "platform/dos/exit_codes.h"
#include "platform/dos/program_end.h"
#include "store/dump_buffer.h"
#include "store/read_dump_file.h"
#include "sysex/dump_layout.h"
#include "sysex/message_list.h"
#include "text/strings.h"
#include "transfer/send_buffer.h"

namespace vostrika::commands {

namespace {

// Only the messages that --messages picks stay in the buffer, back to back, each from its
// F0 to its F7 without the real-time bytes that stood inside it. False, with the reason
// told, when the list names a message the dump does not hold.
bool KeepPickedMessages(const SendOptionsRecord& options, std::span<const std::uint8_t> dump,
                        std::ostream& err) {
  const sysex::DumpLayout layout = sysex::SplitMessages(dump);
  std::string problem;
  const std::vector<std::size_t> picked =
      sysex::PickedMessages(options.messages, layout.messages.size(), problem);
  if (!problem.empty()) {
    Say(err, Quoted(options.path) + " holds " +
                 text::Counted(layout.messages.size(), "message", "messages") + ": " + problem);
    return false;
  }
  std::vector<std::uint8_t> bytes;
  for (const std::size_t index : picked) {
    const std::vector<std::uint8_t>& message = layout.messages[index].bytes;
    bytes.insert(bytes.end(), message.begin(), message.end());
  }
  return store::FillBuffer(bytes);  // never more than the whole dump, which fitted
}

// The file in the buffer, or why it cannot be sent.
bool LoadForSending(const SendOptionsRecord& options, std::ostream& err) {
  const std::string& path = options.path;
  const sysex::DumpFileReading reading =
      store::LoadDumpFile(path, platform::dosfs::PathForm::AsTyped);
  switch (reading.refusal) {
    case sysex::DumpRefusal::None:
      return options.messages.empty() || KeepPickedMessages(options, reading.dump, err);
    case sysex::DumpRefusal::Empty:
      Say(err, Quoted(path) + " is empty: nothing to send");
      return false;
    case sysex::DumpRefusal::Unreadable:
      Say(err, PathFailureText(path, "read", reading.reason));
      return false;
    case sysex::DumpRefusal::TooMuch:
      Say(err, sysex::TooMuchText);
      return false;
    case sysex::DumpRefusal::NotProcessable:
      Say(err, sysex::NotProcessableText);
      return false;
  }
  return false;
}

// The dump as it will go out, checked by --check's rules: one that --check calls damaged
// (a message cut off or with a bad checksum, a status byte between messages that would
// play a note or reset the instrument) is not sent unless --force, and its damage is
// told either way.
bool SoundOrForced(const SendOptionsRecord& options, std::ostream& err) {
  std::string words;
  std::vector<std::string> damage;
  if (JudgeDumpBytes(store::BufferBytes(), words, &damage) == platform::DoneExitCode) return true;
  for (const std::string& line : damage) Say(err, line);
  const std::string damaged = Quoted(options.path) + " is damaged (" + words + ")";
  if (options.force) {
    Say(err, damaged + ": sent as it is (--force)");
    return true;
  }
  Say(err, damaged + ": nothing was sent; --force sends it as it is");
  return false;
}

}  // namespace

int SendFromFile(const SendOptionsRecord& options, std::ostream& err, bool errIsTerminal) {
  if (!LoadForSending(options, err)) return platform::UnusableExitCode;
  if (!SoundOrForced(options, err)) return platform::FailedExitCode;
  ProgressLineRecord progress = StartProgressLine(err, errIsTerminal, "sending", "sent");
  try {
    transfer::SendBufferBytes(
        [&progress](std::uint8_t byte, std::size_t) { CountByte(progress, byte); });
  } catch (const platform::HaltRequest& halt) {
    EndProgressLine(progress);
    TellStop(err, halt.exitCode);
    Say(err, "the send is incomplete: " + std::to_string(progress.bytes) + " of " +
                 std::to_string(store::TotalBytes()) + " bytes went out");
    throw;
  }
  EndProgressLine(progress);
  return platform::DoneExitCode;
}

}  // namespace vostrika::commands
