// A dump checked as a whole, as pure data for every face that reports on it (the
// --check report, and whatever compares, splits or sends a dump by its messages):
//
//   DumpCheck
//     messages[]   one for each system-exclusive message, in the dump's order
//       message      its offset and length in the dump, its bytes (real-time bytes
//                    inside it left out), whether an F7 ends it
//       maker        the maker from its ID ("Roland", "41")
//       check        what it is, the verdict (ok, bad checksum with the stored and the
//                    computed value, cut off, wrong length with the expected length,
//                    no rule), and the patches it holds: kind, slot as the instrument
//                    numbers it, name, and where their bytes are in the message
//     outside[]    bytes outside messages: stray data, real-time bytes inside a message,
//                  a status byte that cut one off
//     wholes[]     for each part of the dump whose format says what a whole one is (a
//                  sample of the Sample Dump Standard, a File Dump, a Roland handshake
//                  transfer, a multi-message dump with its header): the messages it
//                  spans, and whether it is whole or why not. Empty when no format in
//                  the dump declares a whole: a collection of patches is never called
//                  incomplete for the slots it lacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sysex/dump_layout.h"
#include "sysex/formats.h"
#include "sysex/manufacturers.h"

namespace vostrika::sysex {

struct CheckedMessage {
  Message message;
  Maker maker;
  MessageCheck check;  // Verdict::CutOff when no F7 ends the message
};

struct DeclaredWhole {
  std::string what;              // "sample 5", "file \"SONG.MID\"", "Roland handshake transfer"
  std::size_t firstMessage = 0;  // indices into DumpCheck::messages
  std::size_t lastMessage = 0;
  bool whole = false;
  std::string reason;  // why it is not whole: "packet 3 missing"
};

struct DumpCheck {
  std::vector<CheckedMessage> messages;
  std::vector<OutsideBytes> outside;  // in the order of their offsets
  std::vector<DeclaredWhole> wholes;
};

DumpCheck CheckDump(std::span<const std::uint8_t> dump);

// Whether any message is damaged, any declared whole is not whole, or a byte outside
// the messages would act on the instrument (OutsideActs).
bool IsDamaged(const DumpCheck& dump);
// Whether any declared whole is not whole.
bool IsIncomplete(const DumpCheck& dump);

// An outside byte that sent would act on the instrument: a status byte between messages
// (a channel message's, F1-F7, FF), and a System Reset even inside a message. Data bytes
// and the other real-time bytes outside messages are reported, and do no harm.
bool OutsideActs(const OutsideBytes& outside);

// The patches of the dump by their slots, kind by kind in the order they first come:
// "voices 1-32", "singles A-1 to D-16, multis A-1 to D-16, drum, effects 1-32",
// "patches 000-041"; empty when no message holds a patch.
std::string SlotSummary(const DumpCheck& dump);

}  // namespace vostrika::sysex
