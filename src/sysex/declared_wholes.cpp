// What makes a part of a dump whole, for the formats that say so. One rule a format, each
// walking the dump's messages:
//  - a sample of the Sample Dump Standard: the header gives the length in words and the
//    bits of a word; the data packets that follow it, numbered 0, 1, ... 7F, 0, ..., carry
//    120 bytes, a word in as many bytes as it takes 7 bits to hold it. Whole when the
//    packets its length needs came in order, none missing and none twice (MIDI 1.0
//    standard document 4.2, "Sample Dump Standard");
//  - a File Dump: the header gives the file's length; the data packets, numbered alike,
//    carry their count byte plus one bytes, each 8 of them 7 bytes of the file. Whole
//    when they came in order and hold the length, and the end-of-file message follows,
//    which is "required even if the file length is sent in the header" (MIDI 1.0 standard
//    document 4.2, "File Dump" and "Generic handshaking");
//  - a Roland handshake transfer: DAT messages, after a WSD or as the answer to a
//    request, end with an EOD; an RJC ends them unfinished; a WSD's size is what the DATs
//    that follow it hold (Roland D-50 owner's manual, MIDI implementation, "Example of
//    message transactions", p. 111);
//  - a Proteus 2000 preset dump: the header gives the count of data bytes; the data
//    messages, numbered from 1, hold them (Proteus Family System Exclusive document
//    2.2, "Preset Dump Header", "Preset Dump Data Message").
#include "sysex/declared_wholes.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "sysex/format_rules.h"
#include "sysex/packing.h"
#include "sysex/roland_address_map.h"
#include "text/hex_text.h"
#include "text/quote.h"

namespace vostrika::sysex {

namespace {

using Messages = std::span<const CheckedMessage>;

// How a format numbers its packets: the universal dumps count on from 7F to 00 and show
// the numbers in hex, as their messages' descriptions do.
struct Numbering {
  unsigned modulo;
  bool hex;
};

constexpr Numbering SevenBitNumbers{128, true};
constexpr Numbering FourteenBitNumbers{128 * 128, false};

// A part being read: what it is, whether it is still whole, the packets it had.
struct OpenPart {
  DeclaredWhole part;
  unsigned expectedPacket = 0;
  std::size_t packets = 0;
  std::size_t bytes = 0;
  std::size_t lastPacketBytes = 0;
};

OpenPart Begin(std::string what, std::size_t at, unsigned firstPacket = 0) {
  OpenPart open;
  open.part.what = std::move(what);
  open.part.firstMessage = at;
  open.part.lastMessage = at;
  open.part.whole = true;
  open.expectedPacket = firstPacket;
  return open;
}

void NotWhole(OpenPart& open, std::string reason) {
  if (!open.part.whole) return;
  open.part.whole = false;
  open.part.reason = std::move(reason);
}

std::string PacketName(unsigned number, Numbering numbering) {
  return "packet " +
         (numbering.hex ? text::ByteToHex(static_cast<int>(number)) : std::to_string(number));
}

// A packet of number `number` at `at`: in order, missing ones before it, or twice.
void TakePacket(OpenPart& open, unsigned number, std::size_t at, std::size_t bytes,
                Numbering numbering) {
  open.part.lastMessage = at;
  const unsigned previous = (open.expectedPacket + numbering.modulo - 1) % numbering.modulo;
  if (number != open.expectedPacket) {
    NotWhole(open, open.packets > 0 && number == previous
                       ? PacketName(number, numbering) + " twice"
                       : PacketName(open.expectedPacket, numbering) + " missing");
  }
  open.expectedPacket = (number + 1) % numbering.modulo;
  ++open.packets;
  open.bytes += bytes;
  open.lastPacketBytes = bytes;
}

bool IsUniversal(std::span<const std::uint8_t> bytes, std::uint8_t sub1) {
  return bytes.size() > 4 && bytes[1] == 0x7E && bytes[3] == sub1;
}

std::vector<DeclaredWhole> SampleDumps(Messages messages) {
  constexpr std::uint8_t Header = 0x01;
  constexpr std::uint8_t Packet = 0x02;
  constexpr std::size_t HeaderBytes = 21;
  constexpr unsigned BytesInPacket = 120;
  constexpr unsigned FewestBits = 8;
  constexpr unsigned MostBits = 28;
  std::vector<DeclaredWhole> wholes;
  std::optional<OpenPart> open;
  std::optional<std::size_t> needed;  // packets; none when the header's bits make no sense
  const auto close = [&] {
    if (!open) return;
    if (needed && open->packets < *needed) {
      NotWhole(*open,
               std::to_string(open->packets) + " of " + std::to_string(*needed) + " packets");
    } else if (needed && open->packets > *needed) {
      NotWhole(*open, std::to_string(open->packets) + " packets where its length needs " +
                          std::to_string(*needed));
    }
    wholes.push_back(open->part);
    open.reset();
  };
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const std::vector<std::uint8_t>& bytes = messages[i].message.bytes;
    if (IsUniversal(bytes, Header) && bytes.size() == HeaderBytes) {
      close();
      open = Begin("sample " + std::to_string(SevenBitNumber(bytes, 4, 2)), i);
      const unsigned bits = bytes[6];
      const unsigned words = SevenBitNumber(bytes, 10, 3);
      needed.reset();
      if (bits >= FewestBits && bits <= MostBits) {
        const unsigned bytesInWord = (bits + 6) / 7;
        needed =
            (static_cast<std::size_t>(words) * bytesInWord + BytesInPacket - 1) / BytesInPacket;
      }
    } else if (IsUniversal(bytes, Packet)) {
      if (!open) {
        open = Begin("sample dump", i);
        needed.reset();
        NotWhole(*open, "data packets without a header");
      }
      TakePacket(*open, bytes[4], i, BytesInPacket, SevenBitNumbers);
    }
  }
  close();
  return wholes;
}

std::vector<DeclaredWhole> FileDumps(Messages messages) {
  constexpr std::uint8_t FileDump = 0x07;
  constexpr std::uint8_t Header = 0x01;
  constexpr std::uint8_t Packet = 0x02;
  constexpr std::uint8_t EndOfFile = 0x7B;
  constexpr std::size_t HeaderShortest = 15;
  constexpr std::size_t PacketShortest = 10;
  constexpr std::size_t EncodedGroup = 8;  // 7 bytes of the file in each 8
  std::vector<DeclaredWhole> wholes;
  std::optional<OpenPart> open;
  std::size_t length = 0;
  bool ended = false;
  const auto close = [&] {
    if (!open) return;
    if (open->bytes < length) {
      NotWhole(*open, std::to_string(open->bytes) + " of " + std::to_string(length) + " bytes");
    } else if (open->bytes - open->lastPacketBytes >= length && open->packets > 0 && length > 0) {
      NotWhole(*open, "packets beyond its length of " + std::to_string(length) + " bytes");
    } else if (!ended) {
      NotWhole(*open, "no end-of-file message");
    }
    wholes.push_back(open->part);
    open.reset();
  };
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const std::vector<std::uint8_t>& bytes = messages[i].message.bytes;
    if (IsUniversal(bytes, FileDump) && bytes[4] == Header && bytes.size() >= HeaderShortest) {
      close();
      constexpr std::size_t NameAt = 14;
      const std::span<const std::uint8_t> name(bytes.begin() + NameAt, bytes.end() - 1);
      open = Begin("file " + text::Quote(ReadableName(name), text::QuoteStyle::Always), i);
      length = SevenBitNumber(bytes, 10, 4);
      ended = false;
    } else if (IsUniversal(bytes, FileDump) && bytes[4] == Packet &&
               bytes.size() >= PacketShortest) {
      if (!open) {
        open = Begin("file dump", i);
        length = 0;
        ended = false;
        NotWhole(*open, "data packets without a header");
      }
      const std::size_t encoded = bytes[6] + 1u;
      TakePacket(*open, bytes[5], i, encoded - (encoded + EncodedGroup - 1) / EncodedGroup,
                 SevenBitNumbers);
    } else if (IsUniversal(bytes, EndOfFile) && open) {
      ended = true;
      open->part.lastMessage = i;
      close();
    }
  }
  close();
  return wholes;
}

std::vector<DeclaredWhole> RolandHandshakes(Messages messages) {
  constexpr std::uint8_t Roland = 0x41;
  constexpr std::size_t CommandAt = 4;
  constexpr std::size_t AddressAt = 5;
  constexpr std::uint8_t WantToSend = 0x40;
  constexpr std::uint8_t Data = 0x42;
  constexpr std::uint8_t EndOfData = 0x45;
  constexpr std::uint8_t Rejection = 0x4F;
  constexpr std::size_t Frame = AddressAt + 2;  // the header, the checksum and F7 around
  std::vector<DeclaredWhole> wholes;
  std::optional<OpenPart> open;
  std::optional<std::uint32_t> announced;  // the WSD's size
  std::size_t addressLength = 3;
  bool ended = false;
  const auto close = [&] {
    if (!open) return;
    if (!ended) NotWhole(*open, "no end-of-data message (EOD) after its last DAT");
    if (announced && open->bytes != *announced) {
      NotWhole(*open, "its DAT messages hold " + std::to_string(open->bytes) + " of the " +
                          std::to_string(*announced) + " bytes its WSD names");
    }
    wholes.push_back(open->part);
    open.reset();
  };
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const std::vector<std::uint8_t>& bytes = messages[i].message.bytes;
    if (bytes.size() <= CommandAt || bytes[1] != Roland) continue;
    const std::uint8_t command = bytes[CommandAt];
    if (command == WantToSend && bytes.size() > Frame) {
      close();
      open = Begin("Roland handshake transfer", i);
      addressLength = (bytes.size() - Frame) / 2;
      announced = RolandNumber(std::span(bytes).subspan(AddressAt + addressLength, addressLength));
      ended = false;
    } else if (command == Data && bytes.size() > Frame + addressLength) {
      if (!open) {
        open = Begin("Roland handshake transfer", i);
        announced.reset();
        ended = false;
      }
      open->part.lastMessage = i;
      open->bytes += bytes.size() - Frame - addressLength;
    } else if (command == EndOfData && open) {
      ended = true;
      open->part.lastMessage = i;
      close();
    } else if (command == Rejection && open) {
      ended = true;
      open->part.lastMessage = i;
      NotWhole(*open, "rejected (RJC)");
      close();
    }
  }
  close();
  return wholes;
}

std::vector<DeclaredWhole> Proteus2000Presets(Messages messages) {
  constexpr std::size_t SubcommandAt = 6;
  constexpr std::size_t PacketDataAt = 9;
  constexpr std::size_t HeaderShortest = 14;
  const auto isPresetDump = [](const std::vector<std::uint8_t>& bytes) {
    return bytes.size() > SubcommandAt + 2 && bytes[1] == 0x18 && bytes[2] == 0x0F &&
           bytes[4] == 0x55 && bytes[5] == 0x10;
  };
  std::vector<DeclaredWhole> wholes;
  std::optional<OpenPart> open;
  std::size_t count = 0;
  const auto close = [&] {
    if (!open) return;
    if (open->bytes != count && open->part.whole) {
      NotWhole(*open, std::to_string(open->bytes) + " of " + std::to_string(count) + " bytes");
    }
    wholes.push_back(open->part);
    open.reset();
  };
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const std::vector<std::uint8_t>& bytes = messages[i].message.bytes;
    if (!isPresetDump(bytes)) continue;
    const std::uint8_t sub = bytes[SubcommandAt];
    if ((sub == 0x01 || sub == 0x03) && bytes.size() >= HeaderShortest) {
      close();
      open = Begin("Proteus 2000 preset " + std::to_string(SevenBitNumber(bytes, 7, 2)), i, 1);
      count = SevenBitNumber(bytes, 9, 4);
    } else if ((sub == 0x02 || sub == 0x04) && bytes.size() > PacketDataAt + 1) {
      if (!open) {
        open = Begin("Proteus 2000 preset", i, 1);
        count = 0;
        NotWhole(*open, "data messages without a header");
      }
      TakePacket(*open, SevenBitNumber(bytes, 7, 2), i, bytes.size() - PacketDataAt - 2,
                 FourteenBitNumbers);
    }
  }
  close();
  return wholes;
}

using WholeRule = std::vector<DeclaredWhole> (*)(Messages messages);

constexpr WholeRule Rules[] = {SampleDumps, FileDumps, RolandHandshakes, Proteus2000Presets};

}  // namespace

std::vector<DeclaredWhole> FindDeclaredWholes(std::span<const CheckedMessage> messages) {
  std::vector<DeclaredWhole> wholes;
  for (const WholeRule rule : Rules) {
    std::vector<DeclaredWhole> found = rule(messages);
    wholes.insert(wholes.end(), found.begin(), found.end());
  }
  std::stable_sort(wholes.begin(), wholes.end(),
                   [](const DeclaredWhole& a, const DeclaredWhole& b) {
                     return a.firstMessage < b.firstMessage;
                   });
  return wholes;
}

}  // namespace vostrika::sysex
