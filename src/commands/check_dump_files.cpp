#include "commands/check_dump_files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "commands/json_report.h"
#include "commands/say.h"
#include "platform/dos/dosfs.h"
#include "platform/dos/exit_codes.h"
#include "store/read_dump_file.h"
#include "sysex/dump_check.h"
#include "sysex/dump_shape.h"
#include "text/hex_text.h"
#include "text/quote.h"
#include "text/strings.h"

namespace vostrika::commands {

namespace {

using sysex::Verdict;

constexpr std::array Verdicts = {Verdict::Ok, Verdict::BadChecksum, Verdict::CutOff,
                                 Verdict::WrongLength, Verdict::NoRule};

std::string VerdictText(const sysex::MessageCheck& check) {
  std::string text(sysex::VerdictWord(check.verdict));
  if (check.verdict == Verdict::BadChecksum) {
    text += " (";
    if (!check.where.empty()) text += check.where + ": ";
    text +=
        "stored " + text::ByteToHex(check.stored) + ", computed " + text::ByteToHex(check.computed);
    if (check.badChecksums > 1) text += "; " + std::to_string(check.badChecksums - 1) + " more";
    text += ")";
  }
  if (check.verdict == Verdict::WrongLength) {
    text += " (expected " + std::to_string(check.expectedLength) + ")";
  }
  return text;
}

}  // namespace

std::string MessageLine(std::size_t number, const sysex::CheckedMessage& entry) {
  const sysex::Message& message = entry.message;
  return "  message " + std::to_string(number) + " at " + std::to_string(message.offset) + ", " +
         text::Counted(message.length, "byte", "bytes") + ", " + sysex::MakerAndKind(entry) + ": " +
         VerdictText(entry.check);
}

// "    voice 1 "Glass Bell"", "    voice, edit buffer "INIT VOICE"", "    drum".
std::string PatchLine(const sysex::Patch& patch) {
  std::string line = "    " + patch.kind;
  if (!patch.slot.empty()) {
    line += (patch.number == sysex::Unnumbered ? ", " : " ") + patch.slot;
  }
  if (patch.name) line += " " + text::Quote(*patch.name, text::QuoteStyle::Always);
  return line;
}

namespace {

// "whole", or "incomplete: " and why the first part that is not whole is not.
std::string WholeText(const sysex::DumpCheck& checked) {
  const auto broken = std::find_if(checked.wholes.begin(), checked.wholes.end(),
                                   [](const sysex::DeclaredWhole& part) { return !part.whole; });
  if (broken == checked.wholes.end()) return "whole";
  const auto more = std::count_if(broken + 1, checked.wholes.end(),
                                  [](const sysex::DeclaredWhole& part) { return !part.whole; });
  std::string text = "incomplete: " + broken->what + ": " + broken->reason;
  if (more > 0)
    text += ", and " + text::Counted(static_cast<std::size_t>(more), "more part", "more parts");
  return text;
}

// What a status byte (80h and above) would do sent on its own: "note on", "system reset".
std::string_view StatusMeaning(std::uint8_t status) {
  constexpr std::array<std::string_view, 7> ChannelMessages = {
      "note off",       "note on",          "key pressure", "control change",
      "program change", "channel pressure", "pitch bend"};
  constexpr std::array<std::string_view, 16> SystemMessages = {"start of exclusive",
                                                               "time code",
                                                               "song position",
                                                               "song select",
                                                               "undefined",
                                                               "undefined",
                                                               "tune request",
                                                               "end of exclusive",
                                                               "timing clock",
                                                               "undefined",
                                                               "start",
                                                               "continue",
                                                               "stop",
                                                               "undefined",
                                                               "active sensing",
                                                               "system reset"};
  if (status < 0xF0) return ChannelMessages[(status >> 4) - 8];
  return SystemMessages[status & 0x0F];
}

std::string OutsideLine(const sysex::OutsideBytes& outside) {
  const std::string at = "  outside at " + std::to_string(outside.offset) + ": ";
  const std::string message = "message " + std::to_string(outside.message + 1);
  const auto status = [&outside] {
    return text::ByteToHex(outside.firstByte) + " (" +
           std::string(StatusMeaning(outside.firstByte)) + ")";
  };
  switch (outside.kind) {
    case sysex::OutsideKind::StrayData:
      return at + text::Counted(outside.length, "byte", "bytes") + " of stray data";
    case sysex::OutsideKind::StrayStatus:
      return at + "status byte " + status() + " between messages";
    case sysex::OutsideKind::RealTimeInMessage:
      if (sysex::OutsideActs(outside)) return at + "status byte " + status() + " inside " + message;
      return at + "real-time byte " + text::ByteToHex(outside.firstByte) + " inside " + message;
    case sysex::OutsideKind::CuttingStatus:
      return at + "status byte " + text::ByteToHex(outside.firstByte) + " cuts " + message + " off";
  }
  return at;
}

std::array<std::size_t, Verdicts.size()> CountVerdicts(const sysex::DumpCheck& checked) {
  std::array<std::size_t, Verdicts.size()> counts{};
  for (const sysex::CheckedMessage& entry : checked.messages) {
    ++counts[static_cast<std::size_t>(entry.check.verdict)];
  }
  return counts;
}

std::size_t OutsideByteCount(const sysex::DumpCheck& checked) {
  std::size_t bytes = 0;
  for (const sysex::OutsideBytes& outside : checked.outside) bytes += outside.length;
  return bytes;
}

// A file checked, and beside the reference of --like when there is one.
struct CheckedFileRecord {
  const std::string& path;
  const sysex::DumpFileReading& reading;
  sysex::DumpCheck checked;
  std::optional<std::string> unlike;  // how it is shaped otherwise than the reference
  bool damaged = false;
};

// The summary without its verdict: "2 messages: 1 ok, 1 cut off; 5 bytes outside
// messages", the patches by their slots, whole or incomplete where a format declares it.
std::string SummaryWords(const sysex::DumpCheck& checked) {
  const std::array<std::size_t, Verdicts.size()> counts = CountVerdicts(checked);
  std::string summary = text::Counted(checked.messages.size(), "message", "messages");
  std::string separator = ": ";
  for (const Verdict verdict : Verdicts) {
    const std::size_t count = counts[static_cast<std::size_t>(verdict)];
    if (count == 0) continue;
    summary += separator + std::to_string(count) + " " + std::string(sysex::VerdictWord(verdict));
    separator = ", ";
  }
  if (const std::size_t outsideBytes = OutsideByteCount(checked); outsideBytes > 0) {
    summary += "; " + text::Counted(outsideBytes, "byte", "bytes") + " outside messages";
    const auto acting = static_cast<std::size_t>(
        std::count_if(checked.outside.begin(), checked.outside.end(), sysex::OutsideActs));
    if (acting > 0) {
      summary += ", " + text::Counted(acting, "status byte", "status bytes") + " among them";
    }
  }
  const std::string slots = sysex::SlotSummary(checked);
  if (!slots.empty()) summary += "; " + slots;
  if (!checked.wholes.empty()) summary += "; " + WholeText(checked);
  return summary;
}

// The report's lines after its first: the messages and what lies outside them, where
// they stand in the dump; the line of --like (`likeLine`, when given); the summary. With
// `damage`, the lines that make the dump damaged go there too, without their indent.
void WriteReportLines(const sysex::DumpCheck& checked, const std::string& likeLine, bool damaged,
                      std::ostream& out, std::vector<std::string>* damage = nullptr) {
  const auto report = [&out, damage](const std::string& line, bool damaging) {
    out << line << '\n';
    if (damaging && damage != nullptr) damage->push_back(line.substr(line.find_first_not_of(' ')));
  };
  auto outside = checked.outside.begin();
  for (std::size_t i = 0; i < checked.messages.size(); ++i) {
    const sysex::CheckedMessage& entry = checked.messages[i];
    for (; outside != checked.outside.end() && outside->offset < entry.message.offset; ++outside) {
      report(OutsideLine(*outside), sysex::OutsideActs(*outside));
    }
    report(MessageLine(i + 1, entry), sysex::IsDamage(entry.check.verdict));
    for (const sysex::Patch& patch : entry.check.patches) out << PatchLine(patch) << '\n';
  }
  for (; outside != checked.outside.end(); ++outside) {
    report(OutsideLine(*outside), sysex::OutsideActs(*outside));
  }
  if (!likeLine.empty()) out << likeLine << '\n';
  if (damage != nullptr && sysex::IsIncomplete(checked)) damage->push_back(WholeText(checked));
  out << "  summary: " << SummaryWords(checked) << (damaged ? "; damaged" : "; sound") << '\n';
}

void WriteReport(const CheckedFileRecord& file, const CheckedDumpFileRecord* reference,
                 std::ostream& out) {
  out << text::Quote(file.path, text::QuoteStyle::AsNeeded) << ": " << HowRead(file.reading)
      << '\n';
  std::string likeLine;
  if (reference != nullptr) {
    const std::string shownReference = text::Quote(reference->path, text::QuoteStyle::AsNeeded);
    likeLine = file.unlike ? "  not like " + shownReference + ": " + *file.unlike
                           : "  like " + shownReference + ": the same shape";
  }
  WriteReportLines(file.checked, likeLine, file.damaged, out);
}

std::string_view OutsideKindWords(sysex::OutsideKind kind) {
  switch (kind) {
    case sysex::OutsideKind::StrayData:
      return "stray data";
    case sysex::OutsideKind::StrayStatus:
      return "status byte";
    case sysex::OutsideKind::RealTimeInMessage:
      return "real-time byte";
    case sysex::OutsideKind::CuttingStatus:
      return "cutting status byte";
  }
  return "stray data";
}

Json ReportJson(const CheckedFileRecord& file, const CheckedDumpFileRecord* reference) {
  const sysex::DumpCheck& checked = file.checked;
  Json json = FileJson(file.path, file.reading);
  json["messages"] = Json::array();
  for (std::size_t i = 0; i < checked.messages.size(); ++i) {
    json["messages"].push_back(MessageJson(i + 1, checked.messages[i]));
  }
  json["outside"] = Json::array();
  for (const sysex::OutsideBytes& outside : checked.outside) {
    Json bytes = {{"offset", outside.offset},
                  {"length", outside.length},
                  {"kind", OutsideKindWords(outside.kind)}};
    if (outside.kind != sysex::OutsideKind::StrayData) bytes["byte"] = outside.firstByte;
    if (outside.kind == sysex::OutsideKind::RealTimeInMessage ||
        outside.kind == sysex::OutsideKind::CuttingStatus) {
      bytes["message"] = outside.message + 1;
    }
    json["outside"].push_back(std::move(bytes));
  }
  json["wholes"] = Json::array();
  for (const sysex::DeclaredWhole& whole : checked.wholes) {
    json["wholes"].push_back({{"what", whole.what},
                              {"first_message", whole.firstMessage + 1},
                              {"last_message", whole.lastMessage + 1},
                              {"whole", whole.whole},
                              {"reason", whole.whole ? Json() : Json(whole.reason)}});
  }
  if (reference != nullptr) {
    json["like"] = {{"reference", reference->path},
                    {"alike", !file.unlike},
                    {"difference", file.unlike ? Json(*file.unlike) : Json()}};
  }
  Json summary = {{"messages", checked.messages.size()}};
  const std::array<std::size_t, Verdicts.size()> counts = CountVerdicts(checked);
  for (const Verdict verdict : Verdicts) {
    std::string key(sysex::VerdictWord(verdict));  // "bad checksum" as "bad_checksum"
    std::replace(key.begin(), key.end(), ' ', '_');
    summary[key] = counts[static_cast<std::size_t>(verdict)];
  }
  summary["outside_bytes"] = OutsideByteCount(checked);
  const std::string slots = sysex::SlotSummary(checked);
  summary["slots"] = slots.empty() ? Json() : Json(slots);
  // Null where no format in the dump declares what a whole one is.
  summary["whole"] = checked.wholes.empty() ? Json() : Json(!sysex::IsIncomplete(checked));
  summary["sound"] = !file.damaged;
  summary["text"] = SummaryWords(checked) + (file.damaged ? "; damaged" : "; sound");
  json["summary"] = std::move(summary);
  return json;
}

}  // namespace

std::string HowRead(const sysex::DumpFileReading& reading) {
  const std::string bytes = text::Counted(reading.dump.size(), "byte", "bytes");
  switch (reading.kind) {
    case sysex::DumpFileKind::Raw:
      return "raw dump, " + bytes;
    case sysex::DumpFileKind::Foreign:
      return "foreign file with " + text::Counted(reading.headerBytes, "byte", "bytes") +
             " of header and " + std::to_string(reading.trailerBytes) + " after the last F7, " +
             bytes;
    case sysex::DumpFileKind::StandardMidiFile: {
      const std::string header =
          reading.headerBytes == 0
              ? ""
              : " after " + text::Counted(reading.headerBytes, "byte", "bytes") + " of header,";
      return "Standard MIDI File" + header + " with " +
             text::Counted(reading.sysexEvents, "sysex event", "sysex events") + ", " + bytes;
    }
    case sysex::DumpFileKind::RiffMidiFile:
      return "RIFF MIDI file (RMID) holding a Standard MIDI File with " +
             text::Counted(reading.sysexEvents, "sysex event", "sysex events") + ", " + bytes;
  }
  return bytes;
}

std::optional<CheckedDumpFileRecord> ReadCheckedDumpFile(const std::string& path,
                                                         std::ostream& errors) {
  sysex::DumpFileReading reading = store::ReadDumpFile(path, platform::dosfs::PathForm::AsTyped);
  if (reading.refusal != sysex::DumpRefusal::None) {
    Say(errors, PathFailureText(path, "read", reading.reason));
    return std::nullopt;
  }
  sysex::DumpCheck checked = sysex::CheckDump(reading.dump);
  return CheckedDumpFileRecord{path, std::move(reading), std::move(checked)};
}

int JudgeDumpBytes(std::span<const std::uint8_t> bytes, std::string& words,
                   std::vector<std::string>* damage) {
  const sysex::DumpFileReading reading = sysex::ReadDumpFile(bytes, store::BufferShape);
  if (reading.refusal != sysex::DumpRefusal::None) {
    words = reading.reason;
    return platform::UnusableExitCode;
  }
  const sysex::DumpCheck checked = sysex::CheckDump(reading.dump);
  const bool damaged = sysex::IsDamaged(checked);
  if (damage != nullptr) {
    // The report's lines, written nowhere, for the damage among them.
    std::ostream nowhere(nullptr);
    WriteReportLines(checked, {}, damaged, nowhere, damage);
  }
  words = SummaryWords(checked);
  return damaged ? platform::FailedExitCode : platform::DoneExitCode;
}

int CheckDumpFiles(std::span<const std::string> paths, std::ostream& out, std::ostream& errors,
                   const ReportOptionsRecord& options) {
  std::optional<CheckedDumpFileRecord> reference;
  if (options.like) {
    reference = ReadCheckedDumpFile(*options.like, errors);
    if (!reference) return platform::UnusableExitCode;
  }
  int code = platform::DoneExitCode;
  Json files = Json::array();
  for (const std::string& path : paths) {
    const sysex::DumpFileReading reading =
        store::ReadDumpFile(path, platform::dosfs::PathForm::AsTyped);
    if (reading.refusal != sysex::DumpRefusal::None) {
      if (options.json) {
        files.push_back({{"file", path}, {"problem", reading.reason}});
      } else {
        out << text::Quote(path, text::QuoteStyle::AsNeeded) << ": not read: " << reading.reason
            << '\n';
      }
      Say(errors, PathFailureText(path, "read", reading.reason));
      code = std::max(code, platform::UnusableExitCode);
      continue;
    }
    CheckedFileRecord file{path, reading, sysex::CheckDump(reading.dump), std::nullopt, false};
    if (reference) file.unlike = sysex::ShapeDifference(file.checked, reference->checked);
    file.damaged = sysex::IsDamaged(file.checked) || file.unlike.has_value();
    if (options.json) {
      files.push_back(ReportJson(file, reference ? &*reference : nullptr));
    } else {
      WriteReport(file, reference ? &*reference : nullptr, out);
    }
    if (file.damaged) code = std::max(code, platform::FailedExitCode);
  }
  if (options.json) WriteJson(out, Json{{"files", std::move(files)}});
  return code;
}

}  // namespace vostrika::commands
