#include "commands/diff_dump_files.h"

#include <optional>
#include <string_view>
#include <vector>

#include "commands/check_dump_files.h"
#include "commands/json_report.h"
#include "platform/dos/exit_codes.h"
#include "sysex/dump_check.h"
#include "sysex/dump_diff.h"
#include "sysex/dump_shape.h"
#include "text/quote.h"
#include "text/strings.h"

namespace vostrika::commands {

namespace {

using sysex::Difference;

// "2 bytes differ: 25, 69", "20 bytes differ: 20, 21, 22, 23, 24 and 15 more".
std::string BytesText(const sysex::ByteDifference& bytes) {
  std::string text = text::Counted(bytes.count, "byte differs", "bytes differ") + ":";
  std::string separator = " ";
  for (const std::size_t offset : bytes.offsets) {
    text += separator + std::to_string(offset);
    separator = ", ";
  }
  if (bytes.count > bytes.offsets.size()) {
    text += " and " + std::to_string(bytes.count - bytes.offsets.size()) + " more";
  }
  return text;
}

std::string QuotedName(const std::optional<std::string>& name) {
  return name ? " " + text::Quote(*name, text::QuoteStyle::Always) : "";
}

std::string PatchDifferenceLine(const sysex::PatchDifference& patch) {
  std::string line = "    " + patch.kind;
  if (!patch.slot.empty()) line += " " + patch.slot;
  switch (patch.difference) {
    case Difference::OnlyOld:
      return line + QuotedName(patch.oldName) + ": only in OLD";
    case Difference::OnlyNew:
      return line + QuotedName(patch.newName) + ": only in NEW";
    case Difference::Same:
    case Difference::Changed:
      break;
  }
  line += QuotedName(patch.oldName);
  if (patch.newName != patch.oldName) {
    line += ", now" + (patch.newName ? QuotedName(patch.newName) : " unnamed");
  }
  if (patch.bytes.count > 0) line += ": " + BytesText(patch.bytes);
  return line;
}

void WriteChanged(const sysex::MessageDifference& difference, const CheckedDumpFileRecord& old,
                  const CheckedDumpFileRecord& now, std::ostream& out) {
  const sysex::CheckedMessage& oldEntry = old.checked.messages[difference.oldIndex];
  const sysex::CheckedMessage& newEntry = now.checked.messages[difference.newIndex];
  std::string line = "  changed: message " + std::to_string(difference.oldIndex + 1);
  if (difference.newIndex != difference.oldIndex) {
    line += " of OLD, " + std::to_string(difference.newIndex + 1) + " of NEW";
  }
  line += ", " + sysex::MakerAndKind(newEntry) + ": ";
  const std::size_t oldLength = oldEntry.message.bytes.size();
  const std::size_t newLength = newEntry.message.bytes.size();
  if (oldLength != newLength) {
    line += text::Counted(oldLength, "byte", "bytes") + " in OLD, " + std::to_string(newLength) +
            " in NEW; ";
  }
  out << line << BytesText(difference.bytes) << '\n';
  for (const sysex::PatchDifference& patch : difference.patches)
    out << PatchDifferenceLine(patch) << '\n';
}

// A message only one dump holds, as --check reports it, its patches under it.
void WriteOnlyIn(std::string_view side, std::size_t index, const CheckedDumpFileRecord& holder,
                 std::ostream& out) {
  // The message line's own indent gives way to the words before it.
  constexpr std::size_t MessageLineIndent = 2;
  const sysex::CheckedMessage& entry = holder.checked.messages[index];
  out << "  only in " << side << ": " << MessageLine(index + 1, entry).substr(MessageLineIndent)
      << '\n';
  for (const sysex::Patch& patch : entry.check.patches) out << PatchLine(patch) << '\n';
}

std::string SummaryText(const sysex::DumpDifference& difference) {
  std::string summary;
  const auto add = [&summary](std::size_t count, std::string_view words) {
    if (count == 0) return;
    summary += (summary.empty() ? "" : ", ") + std::to_string(count) + " " + std::string(words);
  };
  add(difference.same, "the same");
  add(difference.changed, "changed");
  add(difference.onlyOld, "only in OLD");
  add(difference.onlyNew, "only in NEW");
  if (summary.empty()) summary = "no messages";
  return "  summary: " + summary + (difference.Alike() ? "; the same" : "; different");
}

void WriteReport(const sysex::DumpDifference& difference, const CheckedDumpFileRecord& old,
                 const CheckedDumpFileRecord& now, std::ostream& out) {
  out << "OLD " << text::Quote(old.path, text::QuoteStyle::AsNeeded) << ": " << HowRead(old.reading)
      << '\n'
      << "NEW " << text::Quote(now.path, text::QuoteStyle::AsNeeded) << ": " << HowRead(now.reading)
      << '\n';
  for (const sysex::MessageDifference& message : difference.messages) {
    switch (message.difference) {
      case Difference::Same:
        break;
      case Difference::Changed:
        WriteChanged(message, old, now, out);
        break;
      case Difference::OnlyOld:
        WriteOnlyIn("OLD", message.oldIndex, old, out);
        break;
      case Difference::OnlyNew:
        WriteOnlyIn("NEW", message.newIndex, now, out);
        break;
    }
  }
  out << SummaryText(difference) << '\n';
}

std::string_view DifferenceWords(Difference difference) {
  switch (difference) {
    case Difference::Same:
      return "same";
    case Difference::Changed:
      return "changed";
    case Difference::OnlyOld:
      return "only in old";
    case Difference::OnlyNew:
      return "only in new";
  }
  return "same";
}

Json BytesJson(const sysex::ByteDifference& bytes) {
  return {{"count", bytes.count}, {"offsets", bytes.offsets}};
}

Json PatchJson(const sysex::PatchDifference& patch) {
  Json json = {{"difference", DifferenceWords(patch.difference)},
               {"kind", patch.kind},
               {"slot", patch.slot}};
  if (patch.difference != Difference::OnlyNew) {
    json["old_name"] = patch.oldName ? Json(*patch.oldName) : Json();
  }
  if (patch.difference != Difference::OnlyOld) {
    json["new_name"] = patch.newName ? Json(*patch.newName) : Json();
  }
  if (patch.difference == Difference::Changed) json["differing_bytes"] = BytesJson(patch.bytes);
  return json;
}

Json SideJson(const CheckedDumpFileRecord& side) {
  Json json = FileJson(side.path, side.reading);
  json["messages"] = side.checked.messages.size();
  return json;
}

Json ReportJson(const sysex::DumpDifference& difference, const CheckedDumpFileRecord& old,
                const CheckedDumpFileRecord& now) {
  Json messages = Json::array();
  for (const sysex::MessageDifference& message : difference.messages) {
    const bool inOld = message.difference != Difference::OnlyNew;
    const bool inNew = message.difference != Difference::OnlyOld;
    Json json = {
        {"difference", DifferenceWords(message.difference)},
        {"old", inOld ? MessageJson(message.oldIndex + 1, old.checked.messages[message.oldIndex])
                      : Json()},
        {"new", inNew ? MessageJson(message.newIndex + 1, now.checked.messages[message.newIndex])
                      : Json()}};
    if (message.difference == Difference::Changed) {
      json["differing_bytes"] = BytesJson(message.bytes);
      json["patches"] = Json::array();
      for (const sysex::PatchDifference& patch : message.patches) {
        json["patches"].push_back(PatchJson(patch));
      }
    }
    messages.push_back(std::move(json));
  }
  return {{"old", SideJson(old)},
          {"new", SideJson(now)},
          {"messages", std::move(messages)},
          {"summary",
           {{"same", difference.same},
            {"changed", difference.changed},
            {"only_in_old", difference.onlyOld},
            {"only_in_new", difference.onlyNew},
            {"alike", difference.Alike()}}}};
}

}  // namespace

int DiffDumpFiles(const std::string& oldPath, const std::string& newPath, bool json,
                  std::ostream& out, std::ostream& errors) {
  const std::optional<CheckedDumpFileRecord> old = ReadCheckedDumpFile(oldPath, errors);
  const std::optional<CheckedDumpFileRecord> now = ReadCheckedDumpFile(newPath, errors);
  if (!old || !now) return platform::UnusableExitCode;
  const sysex::DumpDifference difference = sysex::DiffDumps(old->checked, now->checked);
  if (json) {
    WriteJson(out, ReportJson(difference, *old, *now));
  } else {
    WriteReport(difference, *old, *now, out);
  }
  return difference.Alike() ? platform::DoneExitCode : platform::FailedExitCode;
}

}  // namespace vostrika::commands
