#include "sysex/dump_check.h"

#include <algorithm>
#include <string_view>

#include "sysex/declared_wholes.h"
#include "sysex/midi_bytes.h"

namespace vostrika::sysex {

namespace {

std::string Plural(const std::string& kind) {
  const bool sibilant = !kind.empty() && (kind.back() == 'h' || kind.back() == 's');
  return kind + (sibilant ? "es" : "s");
}

// "1-32", "A-1 to D-16": a label with a dash of its own takes words between.
std::string Range(const std::string& first, const std::string& last) {
  const bool dashed = first.find('-') != std::string::npos || last.find('-') != std::string::npos;
  return first + (dashed ? " to " : "-") + last;
}

struct Slot {
  int number;
  std::string label;
};

// The numbered slots of one kind, as ranges of neighbours: "1-4, 7, 9-10".
std::string Ranges(std::vector<Slot> slots) {
  std::sort(slots.begin(), slots.end(),
            [](const Slot& a, const Slot& b) { return a.number < b.number; });
  slots.erase(std::unique(slots.begin(), slots.end(),
                          [](const Slot& a, const Slot& b) { return a.number == b.number; }),
              slots.end());
  std::string text;
  for (std::size_t first = 0; first < slots.size();) {
    std::size_t last = first;
    while (last + 1 < slots.size() && slots[last + 1].number == slots[last].number + 1) ++last;
    if (!text.empty()) text += ", ";
    text += last == first ? slots[first].label : Range(slots[first].label, slots[last].label);
    first = last + 1;
  }
  return text;
}

}  // namespace

DumpCheck CheckDump(std::span<const std::uint8_t> dump) {
  DumpLayout layout = SplitMessages(dump);
  DumpCheck checked;
  checked.outside = std::move(layout.outside);
  checked.messages.reserve(layout.messages.size());
  for (Message& message : layout.messages) {
    CheckedMessage entry;
    entry.maker = MakerOf(message.bytes);
    if (message.complete) {
      entry.check = CheckMessage(message.bytes);
    } else {
      entry.check.what = CheckMessage(message.bytes).what;
      entry.check.verdict = Verdict::CutOff;
    }
    entry.message = std::move(message);
    checked.messages.push_back(std::move(entry));
  }
  checked.wholes = FindDeclaredWholes(checked.messages);
  return checked;
}

bool OutsideActs(const OutsideBytes& outside) {
  return outside.kind == OutsideKind::StrayStatus ||
         (outside.kind == OutsideKind::RealTimeInMessage && outside.firstByte == midi::SystemReset);
}

bool IsDamaged(const DumpCheck& dump) {
  return std::any_of(dump.messages.begin(), dump.messages.end(),
                     [](const CheckedMessage& entry) { return IsDamage(entry.check.verdict); }) ||
         IsIncomplete(dump) || std::any_of(dump.outside.begin(), dump.outside.end(), OutsideActs);
}

bool IsIncomplete(const DumpCheck& dump) {
  return std::any_of(dump.wholes.begin(), dump.wholes.end(),
                     [](const DeclaredWhole& part) { return !part.whole; });
}

std::string SlotSummary(const DumpCheck& dump) {
  struct Kind {
    std::string name;
    std::vector<Slot> numbered;
    std::vector<std::string> unnumbered;
  };
  std::vector<Kind> kinds;
  for (const CheckedMessage& entry : dump.messages) {
    for (const Patch& patch : entry.check.patches) {
      auto kind = std::find_if(kinds.begin(), kinds.end(),
                               [&](const Kind& known) { return known.name == patch.kind; });
      if (kind == kinds.end()) kind = kinds.insert(kinds.end(), Kind{patch.kind, {}, {}});
      if (patch.number != Unnumbered) {
        kind->numbered.push_back({patch.number, patch.slot});
      } else if (std::find(kind->unnumbered.begin(), kind->unnumbered.end(), patch.slot) ==
                 kind->unnumbered.end()) {
        kind->unnumbered.push_back(patch.slot);
      }
    }
  }
  std::string summary;
  const auto add = [&](const std::string& part) {
    if (!summary.empty()) summary += ", ";
    summary += part;
  };
  for (const Kind& kind : kinds) {
    if (!kind.numbered.empty()) {
      const bool one = std::all_of(
          kind.numbered.begin(), kind.numbered.end(),
          [&](const Slot& slot) { return slot.number == kind.numbered.front().number; });
      add((one ? kind.name : Plural(kind.name)) + " " + Ranges(kind.numbered));
    }
    for (const std::string& slot : kind.unnumbered) {
      add(slot.empty() ? kind.name : kind.name + " (" + slot + ")");
    }
  }
  return summary;
}

}  // namespace vostrika::sysex
