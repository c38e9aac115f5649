#include <gtest/gtest.h>

#include <vector>

#include "platform/links/midi_message_assembler.h"

namespace vostrika::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<Bytes> Assemble(const Bytes& input, std::size_t pieceLimit = 1024) {
  std::vector<Bytes> messages;
  MidiMessageAssembler assembler(pieceLimit, [&messages](std::span<const std::uint8_t> message) {
    messages.emplace_back(message.begin(), message.end());
  });
  for (std::uint8_t byte : input) assembler.Push(byte);
  return messages;
}

struct Case {
  const char* what;
  Bytes input;
  std::vector<Bytes> messages;
};

TEST(MidiMessageAssembler, MessagesAsTheStacksCarryThem) {
  const std::vector<Case> cases = {
      {"exclusive up to its F7", {0xF0, 0x7D, 0x10, 0x01, 0xF7}, {{0xF0, 0x7D, 0x10, 0x01, 0xF7}}},
      {"note on, then running status",
       {0x90, 0x3C, 0x40, 0x3E, 0x40},
       {{0x90, 0x3C, 0x40}, {0x90, 0x3E, 0x40}}},
      {"program change has one data byte", {0xC0, 0x05, 0x06}, {{0xC0, 0x05}, {0xC0, 0x06}}},
      {"real-time byte inside an exclusive goes first",
       {0xF0, 0x7D, 0xF8, 0x01, 0xF7},
       {{0xF8}, {0xF0, 0x7D, 0x01, 0xF7}}},
      {"active sensing is passed on", {0xFE}, {{0xFE}}},
      {"status byte ends an unfinished exclusive",
       {0xF0, 0x7D, 0x01, 0x90, 0x3C, 0x40},
       {{0xF0, 0x7D, 0x01}, {0x90, 0x3C, 0x40}}},
      {"data bytes without a status are dropped", {0x10, 0x20, 0xC1, 0x05}, {{0xC1, 0x05}}},
      {"system common cancels running status",
       {0x90, 0x3C, 0x40, 0xF6, 0x3E, 0x40},
       {{0x90, 0x3C, 0x40}, {0xF6}}},
      {"song position has two data bytes", {0xF2, 0x01, 0x02}, {{0xF2, 0x01, 0x02}}},
      {"F7 without F0 is dropped", {0xF7, 0xC0, 0x01}, {{0xC0, 0x01}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Assemble(c.input), c.messages);
  }
}

TEST(MidiMessageAssembler, LongExclusiveGoesInPiecesThatJoinToTheMessage) {
  Bytes exclusive = {0xF0};
  for (int i = 0; i < 10; ++i) exclusive.push_back(static_cast<std::uint8_t>(i));
  exclusive.push_back(0xF7);
  const std::vector<Bytes> pieces = Assemble(exclusive, 4);
  ASSERT_EQ(pieces.size(), 3u);
  Bytes joined;
  for (const Bytes& piece : pieces) {
    EXPECT_LE(piece.size(), 4u);
    joined.insert(joined.end(), piece.begin(), piece.end());
  }
  EXPECT_EQ(joined, exclusive);
}

}  // namespace
}  // namespace vostrika::platform
