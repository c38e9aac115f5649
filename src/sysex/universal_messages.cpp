// Universal system-exclusive messages: F0 7E dd s1 [s2] ... F7 (non-real-time) and
// F0 7F dd s1 s2 ... F7 (real-time), dd the device ID (7F: all devices), s1 and s2 the
// sub-IDs. One row a message: its name, its length rule, and what more there is to
// check or show. The names follow the MMA's table of defined universal system exclusive
// messages (midi.org, "MIDI 1.0 Universal System Exclusive Messages", Table 4); the
// lengths come from the documents named beside the rows. A row without a length rule
// names a message whose form no public document here gives: it stays "no rule".
#include "sysex/universal_messages.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "sysex/checksums.h"
#include "sysex/format_rules.h"
#include "sysex/packing.h"
#include "text/hex_text.h"
#include "text/quote.h"

namespace vostrika::sysex {

namespace {

constexpr std::uint8_t NonRealTime = 0x7E;
constexpr std::uint8_t RealTime = 0x7F;
constexpr std::size_t Sub1At = 3;
constexpr std::size_t Sub2At = 4;
constexpr std::size_t ShortestMessage = 5;  // F0 7E dd s1 F7
constexpr std::size_t CoveredFrom = 1;      // the XOR checksums start at the 7E
constexpr std::size_t Trailer = 2;          // checksum, F7

constexpr int NoSub2 = -1;   // a one-byte sub-ID: the data follows it
constexpr int AnySub2 = -2;  // the group, for a second sub-ID without a row of its own

using Bytes = std::span<const std::uint8_t>;

enum class LengthKind : std::uint8_t {
  None,     // no public document here gives it
  Fixed,    // `bytes`
  AtLeast,  // `bytes` or more
  Counted,  // `bytes` + the count byte at `countAt` times `unit`
  Pairs,    // `bytes` + 2k, k at least 1
  Maker,    // `bytes` with a one-byte maker ID at `countAt`, 2 more with a three-byte one
};

struct LengthRule {
  LengthKind kind = LengthKind::None;
  std::size_t bytes = 0;
  std::size_t countAt = 0;
  std::size_t unit = 0;
};

constexpr LengthRule NoLength{};
constexpr LengthRule Fixed(std::size_t bytes) {
  return {LengthKind::Fixed, bytes};
}
constexpr LengthRule AtLeast(std::size_t bytes) {
  return {LengthKind::AtLeast, bytes};
}
constexpr LengthRule Counted(std::size_t bytes, std::size_t countAt, std::size_t unit) {
  return {LengthKind::Counted, bytes, countAt, unit};
}
constexpr LengthRule Pairs(std::size_t bytes) {
  return {LengthKind::Pairs, bytes};
}
constexpr LengthRule ByMakerId(std::size_t bytes, std::size_t idAt) {
  return {LengthKind::Maker, bytes, idAt};
}

// What a row adds once the length is right: checksums, patches, fields in `what`.
using Content = void (*)(Bytes message, MessageCheck& check);

struct Row {
  std::uint8_t universal;  // 7E or 7F
  std::uint8_t sub1;
  int sub2;  // NoSub2, AnySub2 or the second sub-ID
  std::string_view name;
  LengthRule length;
  Content content = nullptr;
};

void AddXorChecksum(Bytes message, MessageCheck& check) {
  const std::size_t checksumAt = message.size() - Trailer;
  AddChecksum(check, message[checksumAt],
              XorChecksum(message.subspan(CoveredFrom, checksumAt - CoveredFrom)));
}

// Sample Dump Standard (MIDI 1.0 standard document 4.2, "Sample Dump Standard"):
// the header gives the sample's number (2 bytes), bits and length in words (3 bytes).
void SampleHeader(Bytes message, MessageCheck& check) {
  check.what += ", sample " + std::to_string(SevenBitNumber(message, 4, 2)) + ", " +
                std::to_string(message[6]) + " bits, " +
                std::to_string(SevenBitNumber(message, 10, 3)) + " words";
}

// A data packet: its number, 120 bytes, the XOR of everything from the 7E on.
void SamplePacket(Bytes message, MessageCheck& check) {
  check.what += " " + text::ByteToHex(message[4]);
  AddXorChecksum(message, check);
}

// ACK, NAK, WAIT, CANCEL and EOF name the packet they answer.
void AnsweredPacket(Bytes message, MessageCheck& check) {
  check.what += ", packet " + text::ByteToHex(message[4]);
}

void Identity(Bytes message, MessageCheck& check) {
  const std::optional<IdentityReply> reply = ReadIdentityReply(message);
  if (!reply) return;
  check.what += ": " + reply->maker.name + " (" + reply->maker.id + "), family " +
                text::HexBytes(reply->family) + ", member " + text::HexBytes(reply->member) +
                ", version " + text::HexBytes(reply->version);
}

// File Dump (MIDI 1.0 standard document 4.2, "File Dump"): the header names the
// sender, the file's type (4 characters), its length (4 bytes) and its name.
void FileHeader(Bytes message, MessageCheck& check) {
  constexpr std::size_t TypeAt = 6;
  constexpr std::size_t LengthAt = 10;
  constexpr std::size_t NameAt = 14;
  const auto quoted = [](Bytes text) {
    return text::Quote(ReadableName(text), text::QuoteStyle::Always);
  };
  check.what += ", " + quoted(message.subspan(NameAt, message.size() - 1 - NameAt)) + ", type " +
                quoted(message.subspan(TypeAt, 4)) + ", " +
                std::to_string(SevenBitNumber(message, LengthAt, 4)) + " bytes";
}

// A data packet: its number, its count, the data (7 bits of 8 file bytes in each 8), the
// XOR of everything from the 7E on.
void FilePacket(Bytes message, MessageCheck& check) {
  check.what += " " + text::ByteToHex(message[5]);
  AddXorChecksum(message, check);
}

// MIDI Tuning Standard (MIDI 1.0 standard document 4.2, "MIDI Tuning"): the bulk
// dump holds tuning program tt, its 16-character name, 128 notes of 3 bytes, and the XOR
// of everything from the 7E on.
void TuningDump(Bytes message, MessageCheck& check) {
  constexpr std::size_t ProgramAt = 5;
  constexpr std::size_t NameAt = 6;
  constexpr std::size_t NameLength = 16;
  const int program = message[ProgramAt];
  check.patches.push_back(NamedPatchAt("tuning", std::to_string(program), program, ProgramAt,
                                       message.size() - Trailer - ProgramAt,
                                       message.subspan(NameAt, NameLength)));
  AddXorChecksum(message, check);
}

// The dumps of the Bank and Dump Extensions (the MIDI Tuning update document, CA-020 and
// CA-021): bank bb, program tt, the name, the table, the XOR checksum.
void BankTuningDump(Bytes message, MessageCheck& check) {
  constexpr std::size_t BankAt = 5;
  constexpr std::size_t NameAt = 7;
  constexpr std::size_t NameLength = 16;
  constexpr int ProgramsInBank = 128;
  const int bank = message[BankAt];
  const int program = message[BankAt + 1];
  check.patches.push_back(
      NamedPatchAt("tuning", "bank " + std::to_string(bank) + " program " + std::to_string(program),
                   bank * ProgramsInBank + program, BankAt, message.size() - Trailer - BankAt,
                   message.subspan(NameAt, NameLength)));
  AddXorChecksum(message, check);
}

constexpr Row Rows[] = {
    // Non-real-time. Sample Dump Standard, its handshake and extensions (MIDI 1.0 standard
    // document 4.2).
    {NonRealTime, 0x01, NoSub2, "sample dump header", Fixed(21), SampleHeader},
    {NonRealTime, 0x02, NoSub2, "sample dump data packet", Fixed(127), SamplePacket},
    {NonRealTime, 0x03, NoSub2, "sample dump request", Fixed(7)},
    {NonRealTime, 0x05, AnySub2, "sample dump extension", NoLength},
    {NonRealTime, 0x05, 0x01, "loop points", Fixed(17)},
    {NonRealTime, 0x05, 0x02, "loop points request", Fixed(10)},
    {NonRealTime, 0x05, 0x03, "sample name", NoLength},
    {NonRealTime, 0x05, 0x04, "sample name request", Fixed(8)},
    {NonRealTime, 0x05, 0x05, "extended sample dump header", NoLength},
    {NonRealTime, 0x05, 0x06, "extended loop points", NoLength},
    {NonRealTime, 0x05, 0x07, "extended loop points request", NoLength},
    {NonRealTime, 0x7B, NoSub2, "end of file", Fixed(6), AnsweredPacket},
    {NonRealTime, 0x7C, NoSub2, "wait", Fixed(6), AnsweredPacket},
    {NonRealTime, 0x7D, NoSub2, "cancel", Fixed(6), AnsweredPacket},
    {NonRealTime, 0x7E, NoSub2, "NAK", Fixed(6), AnsweredPacket},
    {NonRealTime, 0x7F, NoSub2, "ACK", Fixed(6), AnsweredPacket},
    // MIDI Time Code set-up: F0 7E dd 04 nn hr mn sc fr ff sl sm [more] F7 (MIDI 1.0
    // standard document 4.2, "MTC Cueing").
    {NonRealTime, 0x04, AnySub2, "MTC set-up", AtLeast(13)},
    {NonRealTime, 0x04, 0x00, "MTC set-up, special", AtLeast(13)},
    {NonRealTime, 0x04, 0x01, "MTC set-up, punch in points", AtLeast(13)},
    {NonRealTime, 0x04, 0x02, "MTC set-up, punch out points", AtLeast(13)},
    {NonRealTime, 0x04, 0x03, "MTC set-up, delete punch in point", AtLeast(13)},
    {NonRealTime, 0x04, 0x04, "MTC set-up, delete punch out point", AtLeast(13)},
    {NonRealTime, 0x04, 0x05, "MTC set-up, event start point", AtLeast(13)},
    {NonRealTime, 0x04, 0x06, "MTC set-up, event stop point", AtLeast(13)},
    {NonRealTime, 0x04, 0x07, "MTC set-up, event start points with more", AtLeast(13)},
    {NonRealTime, 0x04, 0x08, "MTC set-up, event stop points with more", AtLeast(13)},
    {NonRealTime, 0x04, 0x09, "MTC set-up, delete event start point", AtLeast(13)},
    {NonRealTime, 0x04, 0x0A, "MTC set-up, delete event stop point", AtLeast(13)},
    {NonRealTime, 0x04, 0x0B, "MTC set-up, cue points", AtLeast(13)},
    {NonRealTime, 0x04, 0x0C, "MTC set-up, cue points with more", AtLeast(13)},
    {NonRealTime, 0x04, 0x0D, "MTC set-up, delete cue point", AtLeast(13)},
    {NonRealTime, 0x04, 0x0E, "MTC set-up, event name", AtLeast(13)},
    // General information (MIDI 1.0 standard document 4.2, "Device Inquiry"): the
    // reply is 15 bytes with a one-byte maker ID, 17 with a three-byte one.
    {NonRealTime, 0x06, AnySub2, "general information", NoLength},
    {NonRealTime, 0x06, 0x01, "identity request", Fixed(6)},
    {NonRealTime, 0x06, 0x02, "identity reply", ByMakerId(15, 5), Identity},
    // File Dump (MIDI 1.0 standard document 4.2): the header is at least the sender,
    // the type and the length; a data packet holds its count byte plus one bytes.
    {NonRealTime, 0x07, AnySub2, "file dump", NoLength},
    {NonRealTime, 0x07, 0x01, "file dump header", AtLeast(15), FileHeader},
    {NonRealTime, 0x07, 0x02, "file dump data packet", Counted(10, 6, 1), FilePacket},
    {NonRealTime, 0x07, 0x03, "file dump request", AtLeast(11)},
    // MIDI Tuning Standard (MIDI 1.0 standard document 4.2; MIDI Tuning update
    // document with the Bank and Dump Extensions, CA-020, and Scale/Octave Tuning,
    // CA-021).
    {NonRealTime, 0x08, AnySub2, "MIDI Tuning", NoLength},
    {NonRealTime, 0x08, 0x00, "bulk tuning dump request", Fixed(7)},
    {NonRealTime, 0x08, 0x01, "bulk tuning dump", Fixed(408), TuningDump},
    {NonRealTime, 0x08, 0x03, "tuning dump request", Fixed(8)},
    {NonRealTime, 0x08, 0x04, "key-based tuning dump", Fixed(409), BankTuningDump},
    {NonRealTime, 0x08, 0x05, "scale/octave tuning dump, 1-byte form", Fixed(37), BankTuningDump},
    {NonRealTime, 0x08, 0x06, "scale/octave tuning dump, 2-byte form", Fixed(49), BankTuningDump},
    {NonRealTime, 0x08, 0x07, "single note tuning change with bank", Counted(9, 7, 4)},
    {NonRealTime, 0x08, 0x08, "scale/octave tuning, 1-byte form", Fixed(21)},
    {NonRealTime, 0x08, 0x09, "scale/octave tuning, 2-byte form", Fixed(33)},
    // General MIDI (General MIDI System Level 1; General MIDI 2, "GM 2 System On").
    {NonRealTime, 0x09, AnySub2, "General MIDI", NoLength},
    {NonRealTime, 0x09, 0x01, "General MIDI 1 System On", Fixed(6)},
    {NonRealTime, 0x09, 0x02, "General MIDI System Off", Fixed(6)},
    {NonRealTime, 0x09, 0x03, "General MIDI 2 System On", Fixed(6)},
    // Downloadable Sounds Level 1 (its "Turn DLS On/Off" and voice allocation messages).
    {NonRealTime, 0x0A, AnySub2, "Downloadable Sounds", NoLength},
    {NonRealTime, 0x0A, 0x01, "Downloadable Sounds on", Fixed(6)},
    {NonRealTime, 0x0A, 0x02, "Downloadable Sounds off", Fixed(6)},
    {NonRealTime, 0x0A, 0x03, "Downloadable Sounds voice allocation off", Fixed(6)},
    {NonRealTime, 0x0A, 0x04, "Downloadable Sounds voice allocation on", Fixed(6)},
    {NonRealTime, 0x0B, AnySub2, "file reference", NoLength},
    {NonRealTime, 0x0B, 0x01, "file reference, open file", NoLength},
    {NonRealTime, 0x0B, 0x02, "file reference, select contents", NoLength},
    {NonRealTime, 0x0B, 0x03, "file reference, open file and select contents", NoLength},
    {NonRealTime, 0x0B, 0x04, "file reference, close file", NoLength},
    {NonRealTime, 0x0C, AnySub2, "MIDI Visual Control", NoLength},
    {NonRealTime, 0x0D, AnySub2, "MIDI Capability Inquiry", NoLength},

    // Real-time. MIDI Time Code (MIDI 1.0 standard document 4.2, "MIDI Time Code").
    {RealTime, 0x01, AnySub2, "MIDI Time Code", NoLength},
    {RealTime, 0x01, 0x01, "MTC full message", Fixed(10)},
    {RealTime, 0x01, 0x02, "MTC user bits", Fixed(15)},
    // MIDI Show Control 1.1: a command format and a command, then its data.
    {RealTime, 0x02, AnySub2, "MIDI Show Control", AtLeast(7)},
    // Notation information (MIDI 1.0 standard document 4.2): the time signature
    // counts its own bytes.
    {RealTime, 0x03, AnySub2, "notation information", NoLength},
    {RealTime, 0x03, 0x01, "bar number", Fixed(8)},
    {RealTime, 0x03, 0x02, "time signature", Counted(7, 5, 1)},
    {RealTime, 0x03, 0x42, "time signature, delayed", Counted(7, 5, 1)},
    // Device control (MIDI 1.0 standard document 4.2; Global Parameter Control,
    // CA-024): a 14-bit value, least significant byte first.
    {RealTime, 0x04, AnySub2, "device control", NoLength},
    {RealTime, 0x04, 0x01, "master volume", Fixed(8)},
    {RealTime, 0x04, 0x02, "master balance", Fixed(8)},
    {RealTime, 0x04, 0x03, "master fine tuning", Fixed(8)},
    {RealTime, 0x04, 0x04, "master coarse tuning", Fixed(8)},
    {RealTime, 0x04, 0x05, "global parameter control", AtLeast(9)},
    // Real-time MTC cueing: F0 7F dd 05 nn sl sm [more] F7.
    {RealTime, 0x05, AnySub2, "MTC cueing", AtLeast(8)},
    {RealTime, 0x05, 0x00, "MTC cueing, special", AtLeast(8)},
    {RealTime, 0x05, 0x01, "MTC cueing, punch in points", AtLeast(8)},
    {RealTime, 0x05, 0x02, "MTC cueing, punch out points", AtLeast(8)},
    {RealTime, 0x05, 0x05, "MTC cueing, event start points", AtLeast(8)},
    {RealTime, 0x05, 0x06, "MTC cueing, event stop points", AtLeast(8)},
    {RealTime, 0x05, 0x07, "MTC cueing, event start points with more", AtLeast(8)},
    {RealTime, 0x05, 0x08, "MTC cueing, event stop points with more", AtLeast(8)},
    {RealTime, 0x05, 0x0B, "MTC cueing, cue points", AtLeast(8)},
    {RealTime, 0x05, 0x0C, "MTC cueing, cue points with more", AtLeast(8)},
    {RealTime, 0x05, 0x0E, "MTC cueing, event name", AtLeast(8)},
    // MIDI Machine Control 1.0: one or more commands or responses.
    {RealTime, 0x06, AnySub2, "MIDI Machine Control command", AtLeast(6)},
    {RealTime, 0x07, AnySub2, "MIDI Machine Control response", AtLeast(6)},
    // MIDI Tuning, real-time forms: note changes are 4 bytes each, counted.
    {RealTime, 0x08, AnySub2, "MIDI Tuning", NoLength},
    {RealTime, 0x08, 0x02, "single note tuning change", Counted(8, 6, 4)},
    {RealTime, 0x08, 0x07, "single note tuning change with bank", Counted(9, 7, 4)},
    {RealTime, 0x08, 0x08, "scale/octave tuning, 1-byte form", Fixed(21)},
    {RealTime, 0x08, 0x09, "scale/octave tuning, 2-byte form", Fixed(33)},
    // Controller Destination Setting (CA-022) and Key-Based Instrument Control (CA-023):
    // a channel (and a controller or key), then pairs of parameter and range or value.
    {RealTime, 0x09, AnySub2, "controller destination", NoLength},
    {RealTime, 0x09, 0x01, "controller destination, channel pressure", Pairs(7)},
    {RealTime, 0x09, 0x02, "controller destination, polyphonic key pressure", Pairs(7)},
    {RealTime, 0x09, 0x03, "controller destination, controller", Pairs(8)},
    {RealTime, 0x0A, AnySub2, "key-based instrument control", NoLength},
    {RealTime, 0x0A, 0x01, "key-based instrument control", Pairs(8)},
    // Scalable Polyphony MIDI (RP-034): pairs of channel and voices.
    {RealTime, 0x0B, AnySub2, "scalable polyphony", NoLength},
    {RealTime, 0x0B, 0x01, "scalable polyphony information", Pairs(6)},
    {RealTime, 0x0C, AnySub2, "mobile phone control", NoLength},
};

// The row for the message's sub-IDs: its own, else its group's.
const Row* FindRow(Bytes message) {
  const std::uint8_t universal = message[1];
  const std::uint8_t sub1 = message[Sub1At];
  const int sub2 = message.size() > Sub2At + 1 ? message[Sub2At] : NoSub2;
  const Row* group = nullptr;
  for (const Row& row : Rows) {
    if (row.universal != universal || row.sub1 != sub1) continue;
    if (row.sub2 == NoSub2 || row.sub2 == sub2) return &row;
    if (row.sub2 == AnySub2) group = &row;
  }
  return group;
}

// The length the rule wants of `message`; nothing when it allows this one.
std::optional<std::size_t> WrongBy(const LengthRule& rule, Bytes message) {
  const std::size_t size = message.size();
  switch (rule.kind) {
    case LengthKind::None:
      return std::nullopt;
    case LengthKind::Fixed:
      if (size == rule.bytes) return std::nullopt;
      return rule.bytes;
    case LengthKind::AtLeast:
      if (size >= rule.bytes) return std::nullopt;
      return rule.bytes;
    case LengthKind::Counted: {
      if (size <= rule.countAt + 1) return rule.bytes;
      const std::size_t wanted = rule.bytes + message[rule.countAt] * rule.unit;
      if (size == wanted) return std::nullopt;
      return wanted;
    }
    case LengthKind::Pairs:
      if (size >= rule.bytes + 2 && (size - rule.bytes) % 2 == 0) return std::nullopt;
      return size < rule.bytes + 2 ? rule.bytes + 2 : size + 1;
    case LengthKind::Maker: {
      constexpr std::size_t ExtendedIdExtra = 2;
      const bool extended = size > rule.countAt + 1 && message[rule.countAt] == 0x00;
      const std::size_t wanted = rule.bytes + (extended ? ExtendedIdExtra : 0);
      if (size == wanted) return std::nullopt;
      return wanted;
    }
  }
  return std::nullopt;
}

std::string_view UniversalName(std::uint8_t universal) {
  return universal == RealTime ? "universal real-time" : "universal non-real-time";
}

}  // namespace

std::optional<IdentityReply> ReadIdentityReply(std::span<const std::uint8_t> message) {
  constexpr std::size_t MakerAt = 5;
  constexpr std::size_t OneByteReply = 15;
  if (message.size() < OneByteReply || message[1] != NonRealTime || message[Sub1At] != 0x06 ||
      message[Sub2At] != 0x02) {
    return std::nullopt;
  }
  IdentityReply reply;
  reply.device = message[2];
  reply.maker = MakerOfId(message.subspan(MakerAt));
  const std::size_t familyAt = MakerAt + reply.maker.idLength;
  constexpr std::size_t CodeBytes = 8;  // family, member, version
  if (reply.maker.idLength == 0 || message.size() != familyAt + CodeBytes + 1) return std::nullopt;
  std::copy_n(message.begin() + static_cast<std::ptrdiff_t>(familyAt), 2, reply.family.begin());
  std::copy_n(message.begin() + static_cast<std::ptrdiff_t>(familyAt + 2), 2, reply.member.begin());
  std::copy_n(message.begin() + static_cast<std::ptrdiff_t>(familyAt + 4), 4,
              reply.version.begin());
  return reply;
}

std::optional<MessageCheck> CheckUniversalMessage(Bytes message) {
  if (message.size() < ShortestMessage) {
    return WrongLength(std::string(UniversalName(message[1])) + " message", ShortestMessage);
  }
  const Row* row = FindRow(message);
  if (row == nullptr) {
    MessageCheck unknown;
    unknown.what =
        std::string(UniversalName(message[1])) + ", sub-ID " + text::ByteToHex(message[Sub1At]);
    return unknown;
  }
  std::string what(row->name);
  if (row->sub2 == AnySub2) {
    // A group of two-byte sub-IDs: the second one is there before the F7.
    if (message.size() <= Sub2At + 1) return WrongLength(std::move(what), ShortestMessage + 1);
    what += ", sub-ID " + text::ByteToHex(message[Sub2At]);
  }
  if (row->length.kind == LengthKind::None) {
    MessageCheck named;
    named.what = std::move(what);
    return named;
  }
  if (const std::optional<std::size_t> wanted = WrongBy(row->length, message)) {
    return WrongLength(std::move(what), *wanted);
  }
  MessageCheck check = Intact(std::move(what));
  if (row->content != nullptr) row->content(message, check);
  return check;
}

}  // namespace vostrika::sysex
