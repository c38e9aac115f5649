// E-mu presets.
//  - The Proteus family's preset data: F0 18 pp dd 01 ll mm <parameters> cs F7, pp the
//    product, dd the device, ll mm the preset number, each parameter a 14-bit word sent
//    low 7 bits first; cs is the sum of the parameter bytes in 7 bits, and parameters 0-11
//    are the preset's name (Proteus operation manual, MIDI chapter, p. 119
//    "Received system commands" and p. 121 "Preset data format": 128 parameters). The
//    Planet Phatt sends the same frame with 136 parameters.
//  - The Proteus 2000 family's preset dump, several messages: F0 18 0F dd 55 10 01|03
//    <header> F7 gives the preset number (2 bytes) and the count of data bytes (4 bytes,
//    7 bits each, low first); then F0 18 0F dd 55 10 02|04 pp pp <data> cs F7 packets
//    numbered from 1, at most 244 bytes each, cs the ones' complement of the data's sum in
//    7 bits (Proteus Family System Exclusive document 2.2, "Preset Dump Header" and
//    "Preset Dump Data Message"; 01 and 02 ask for an acknowledge, 03 and 04 do not).
//    The fields were read off a real dump, which they fit byte for byte.
#include <optional>
#include <string>
#include <vector>

#include "sysex/checksums.h"
#include "sysex/find_by_id.h"
#include "sysex/format_rules.h"
#include "sysex/packing.h"

namespace vostrika::sysex {

namespace {

constexpr std::size_t ProductAt = 2;
constexpr std::size_t CommandAt = 4;
constexpr std::uint8_t PresetData = 0x01;
constexpr std::size_t PresetNumberAt = 5;
constexpr std::size_t ParametersAt = 7;
constexpr std::size_t Trailer = 2;  // checksum, F7
constexpr std::size_t NameWords = 12;
constexpr int PresetDigits = 3;

struct ProteusProduct {
  std::uint8_t id;
  std::string_view what;
  std::size_t parameters;
};

constexpr ProteusProduct Products[] = {
    {0x04, "Proteus preset", 128},
    {0x0A, "Planet Phatt preset", 136},
};

std::optional<MessageCheck> CheckProteusPreset(Bytes message, const ProteusProduct& product) {
  const std::size_t expected = ParametersAt + 2 * product.parameters + Trailer;
  const std::string what(product.what);
  if (message.size() != expected) return WrongLength(what, expected);
  MessageCheck check = Intact(what);
  const Bytes parameters = message.subspan(ParametersAt, 2 * product.parameters);
  AddChecksum(check, message[expected - Trailer], SumChecksum(parameters));
  // A character of the name is a word whose top 7 bits are 0.
  std::vector<std::uint8_t> name;
  for (std::size_t word = 0; word < NameWords; ++word) {
    const bool ascii = parameters[2 * word + 1] == 0;
    name.push_back(ascii ? parameters[2 * word] : std::uint8_t{0});
  }
  const int number = static_cast<int>(SevenBitNumber(message, PresetNumberAt, 2));
  check.patches.push_back(NamedPatchAt("preset", SlotDigits(number, PresetDigits), number,
                                       ParametersAt, parameters.size(), name));
  return check;
}

// The Proteus 2000 family (product 0F).
constexpr std::uint8_t Proteus2000 = 0x0F;
constexpr std::uint8_t PresetDump = 0x55;
constexpr std::uint8_t PresetDumpGroup = 0x10;
constexpr std::size_t SubcommandAt = 6;
constexpr std::size_t PacketAt = 7;
constexpr std::size_t PacketDataAt = 9;
constexpr std::size_t MaxPacketData = 244;
constexpr std::size_t HeaderShortest = 14;  // preset number and count, F7

std::optional<MessageCheck> CheckProteus2000(Bytes message) {
  if (message.size() <= SubcommandAt || message[CommandAt] != PresetDump ||
      message[CommandAt + 1] != PresetDumpGroup) {
    return std::nullopt;
  }
  const std::uint8_t sub = message[SubcommandAt];
  if (sub == 0x01 || sub == 0x03) {
    if (message.size() < HeaderShortest) {
      return WrongLength("Proteus 2000 preset dump header", HeaderShortest);
    }
    const int preset = static_cast<int>(SevenBitNumber(message, PacketAt, 2));
    return Intact("Proteus 2000 preset dump header, preset " + std::to_string(preset) + ", " +
                  std::to_string(SevenBitNumber(message, PacketAt + 2, 4)) + " bytes");
  }
  if (sub == 0x02 || sub == 0x04) {
    constexpr std::size_t Shortest = PacketDataAt + 1 + Trailer;
    constexpr std::size_t Longest = PacketDataAt + MaxPacketData + Trailer;
    if (message.size() < Shortest || message.size() > Longest) {
      return WrongLength("Proteus 2000 preset dump data",
                         message.size() < Shortest ? Shortest : Longest);
    }
    MessageCheck check = Intact("Proteus 2000 preset dump data, packet " +
                                std::to_string(SevenBitNumber(message, PacketAt, 2)));
    const std::size_t checksumAt = message.size() - Trailer;
    const std::uint8_t sum = SumChecksum(message.subspan(PacketDataAt, checksumAt - PacketDataAt));
    AddChecksum(check, message[checksumAt], static_cast<std::uint8_t>(~sum & 0x7F));
    return check;
  }
  return std::nullopt;
}

}  // namespace

std::optional<MessageCheck> CheckEmuPreset(Bytes message) {
  if (message.size() <= CommandAt) return std::nullopt;
  if (message[ProductAt] == Proteus2000) return CheckProteus2000(message);
  const ProteusProduct* product = FindById(Products, message[ProductAt]);
  if (product == nullptr || message[CommandAt] != PresetData) return std::nullopt;
  return CheckProteusPreset(message, *product);
}

}  // namespace vostrika::sysex
