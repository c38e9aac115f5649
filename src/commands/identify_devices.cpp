#include "commands/identify_devices.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "commands/instrument_library.h"
#include "commands/say.h"
#include "platform/dos/exit_codes.h"
#include "platform/dos/file_names.h"
#include "platform/dos/program_end.h"
#include "platform/time/clock.h"
#include "settings/settings.h"
#include "store/dump_buffer.h"
#include "sysex/dump_layout.h"
#include "sysex/universal_messages.h"
#include "text/hex_text.h"
#include "text/quote.h"
#include "text/strings.h"
#include "transfer/receive_loop.h"
#include "transfer/request_compiler.h"
#include "transfer/request_file.h"
#include "transfer/send_request.h"

namespace vostrika::commands {

namespace {

// To every device on the port: the universal non-real-time identity request.
constexpr std::string_view IdentityRequestWords = "F0 7E 7F 06 01 F7";
// An identity reply: F0 7E dd 06 02, then the maker's ID.
constexpr std::size_t ReplyMakerIdAt = 5;

using MakerId = std::vector<std::uint8_t>;

// An entry of vostrika.drq by its pick-list number, with the bytes its request sends.
struct RequestEntryRecord {
  int number = 0;
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// The entries of vostrika.drq that send something, their prompts answered 0, read once
// for every reply. None without a request file.
std::vector<RequestEntryRecord> RequestEntries() {
  std::vector<RequestEntryRecord> entries;
  if (!platform::dosfs::FileExists(transfer::RequestFileName)) return entries;
  std::string error;
  const std::optional<transfer::RequestListRecord> list = transfer::ReadRequestList(error);
  if (!list) return entries;
  // Number 1 of the pick list is the panel dump, which sends nothing.
  for (int number = 2; number <= list->count; ++number) {
    const auto slot = static_cast<std::size_t>(number - 1);
    const transfer::CompileResult compiled = transfer::CompileRequest(
        transfer::RequestWords(list->lines[slot]), [](std::string_view) { return 0; });
    if (compiled.outcome != transfer::CompileOutcome::Compiled) continue;
    entries.push_back({number, list->slots[slot], transfer::ExpandRequest(compiled.request)});
  }
  return entries;
}

// Whether the request is for the maker: it begins with F0 and the maker's ID.
bool RequestIsFor(const RequestEntryRecord& entry, const MakerId& id) {
  const std::vector<std::uint8_t>& bytes = entry.bytes;
  return bytes.size() > id.size() && bytes[0] == 0xF0 &&
         std::equal(id.begin(), id.end(), bytes.begin() + 1);
}

void WriteReply(const sysex::IdentityReply& reply, const MakerId& id,
                std::span<const RequestEntryRecord> requests,
                const std::optional<InstrumentLibraryRecord>& library, std::ostream& out) {
  out << "device " << text::ByteToHex(reply.device) << ": " << reply.maker.name << " ("
      << reply.maker.id << "), family " << text::HexBytes(reply.family) << ", member "
      << text::HexBytes(reply.member) << ", version " << text::HexBytes(reply.version) << '\n';
  for (const RequestEntryRecord& entry : requests) {
    if (!RequestIsFor(entry, id)) continue;
    out << "  request " << entry.number << ": "
        << text::Quote(entry.name, text::QuoteStyle::AsNeeded) << '\n';
  }
  if (!library) return;
  for (const LibraryEntryRecord* entry : EntriesOfMaker(*library, id)) {
    out << "  library: " << text::Quote(entry->name, text::QuoteStyle::AsNeeded) << '\n';
  }
}

}  // namespace

int IdentifyDevices(const IdentifyOptionsRecord& options, std::ostream& out, std::ostream& err) {
  const transfer::CompileResult request =
      transfer::CompileRequest(IdentityRequestWords, [](std::string_view) { return 0; });
  // The replies are listened to, not answered: an acknowledge is for a dump.
  settings::Settings.AckEnabled = false;
  store::ResetBuffer();
  transfer::SendCompiledRequest(request.request);
  const platform::Instant start = platform::Now();
  const transfer::ReceiveEnd end = transfer::RunReceiveLoop(
      {[](std::uint8_t) {},
       [&] {
         platform::CheckForSignal();
         return platform::Now() - start >= platform::Milliseconds(options.waitMs);
       },
       [&] { return start + platform::Milliseconds(options.waitMs); }});
  if (end != transfer::ReceiveEnd::Stopped) {
    Say(err, transfer::ReceiveEndText(end));
    return platform::FailedExitCode;
  }

  std::string error;
  // Without a library (a program not installed), the request file's entries are named.
  const std::optional<InstrumentLibraryRecord> library =
      ReadInstrumentLibrary(InstrumentLibraryDirectory(), error);
  const std::vector<RequestEntryRecord> requests = RequestEntries();
  int replies = 0;
  for (const sysex::Message& message : sysex::SplitMessages(store::BufferBytes()).messages) {
    if (!message.complete) continue;
    const std::optional<sysex::IdentityReply> reply = sysex::ReadIdentityReply(message.bytes);
    if (!reply) continue;
    const auto idStart = message.bytes.begin() + ReplyMakerIdAt;
    WriteReply(*reply,
               MakerId(idStart, idStart + static_cast<std::ptrdiff_t>(reply->maker.idLength)),
               requests, library, out);
    ++replies;
  }
  if (replies == 0) {
    Say(err,
        "no device replied to the identity request within " + text::SecondsText(options.waitMs));
    return platform::FailedExitCode;
  }
  return platform::DoneExitCode;
}

}  // namespace vostrika::commands
