// Waldorf Blofeld dumps: F0 3E 13 dd id bb nn <data> cs F7, dd the device, id the
// message (10h a sound, 11h a multi), bb nn where it belongs (a bank A-H and a program,
// or 7Fh for the edit buffer). cs is the sum of the data bytes in 7 bits, and 7Fh is
// always taken as right (Blofeld system exclusive document 1.04, 1. General, and
// 2.1 Sound Dump: 383 bytes, the name the 16 bytes from 363). The multi dump, 416 bytes
// with its name first, is not in that document: its form is the one the Blofeld's
// firmware 1.15 sends (12decode.de, "Blofeld sysex", Multimode), checked against a real
// file.
#include <optional>
#include <string>

#include "sysex/checksums.h"
#include "sysex/find_by_id.h"
#include "sysex/format_rules.h"

namespace vostrika::sysex {

namespace {

constexpr std::uint8_t Blofeld = 0x13;
constexpr std::size_t EquipmentAt = 2;
constexpr std::size_t MessageAt = 4;
constexpr std::size_t BankAt = 5;
constexpr std::size_t ProgramAt = 6;
constexpr std::size_t DataAt = 7;
constexpr std::size_t Trailer = 2;  // checksum, F7
constexpr std::uint8_t EditBuffer = 0x7F;
constexpr std::uint8_t AlwaysRight = 0x7F;
constexpr int ProgramsInBank = 128;
constexpr int SlotDigits3 = 3;

struct BlofeldDump {
  std::uint8_t id;
  std::string_view what;
  std::string_view kind;
  std::size_t dataBytes;
  std::size_t nameAt;
  std::size_t nameLength;
  char firstBank;  // sounds are banks A-H; multis a single bank, shown as M
};

constexpr BlofeldDump Dumps[] = {
    {0x10, "Blofeld sound", "sound program", 383, 363, 16, 'A'},
    {0x11, "Blofeld multi", "multi", 416, 0, 16, 'M'},
};

// "A001".."H128", "M001".."M128"; the edit buffer has no number.
Patch BlofeldPatch(const BlofeldDump& dump, Bytes message) {
  const std::uint8_t bank = message[BankAt];
  const Bytes name = message.subspan(DataAt + dump.nameAt, dump.nameLength);
  if (bank == EditBuffer) {
    return NamedPatchAt(std::string(dump.kind), "edit buffer", Unnumbered, DataAt, dump.dataBytes,
                        name);
  }
  const int program = message[ProgramAt];
  const std::string slot = std::string(1, static_cast<char>(dump.firstBank + bank)) +
                           SlotDigits(program + 1, SlotDigits3);
  return NamedPatchAt(std::string(dump.kind), slot, bank * ProgramsInBank + program, DataAt,
                      dump.dataBytes, name);
}

}  // namespace

std::optional<MessageCheck> CheckWaldorfDump(Bytes message) {
  if (message.size() <= MessageAt || message[EquipmentAt] != Blofeld) return std::nullopt;
  const BlofeldDump* dump = FindById(Dumps, message[MessageAt]);
  if (dump == nullptr) return std::nullopt;
  const std::size_t expected = DataAt + dump->dataBytes + Trailer;
  if (message.size() != expected) return WrongLength(std::string(dump->what), expected);
  MessageCheck check = Intact(std::string(dump->what));
  const std::uint8_t stored = message[expected - Trailer];
  // The document names the data bytes; whether the bank and program bytes count is left
  // open, so a sum with them or without them is right.
  const std::uint8_t data = SumChecksum(message.subspan(DataAt, dump->dataBytes));
  const std::uint8_t withLocation =
      SumChecksum(message.subspan(BankAt, expected - Trailer - BankAt));
  if (stored != AlwaysRight && stored != withLocation) AddChecksum(check, stored, data);
  check.patches.push_back(BlofeldPatch(*dump, message));
  return check;
}

}  // namespace vostrika::sysex
