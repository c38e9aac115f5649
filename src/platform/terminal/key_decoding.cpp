#include "platform/terminal/key_decoding.h"

#include <array>
#include <string>
#include <vector>

#include "platform/terminal/input.h"

namespace vostrika::platform {

namespace {

constexpr std::uint32_t EscapeCharacter = 27;
constexpr std::uint32_t CsiIntroducer = '[';  // ESC [: parameters, then a final byte
constexpr std::uint32_t Ss3Introducer = 'O';  // ESC O: one final byte (parameters rare)
// The parts of a control sequence (ECMA-48): parameter bytes, intermediate bytes, and the
// final byte that ends it.
constexpr std::uint32_t ParameterFirst = 0x30;
constexpr std::uint32_t ParameterLast = 0x3F;
constexpr std::uint32_t IntermediateFirst = 0x20;
constexpr std::uint32_t IntermediateLast = 0x2F;
constexpr std::uint32_t FinalLast = 0x7E;
// rxvt ends a shifted key's sequence with "$" (an intermediate byte by the standard).
constexpr std::uint32_t RxvtShiftedFinal = '$';
// The Linux console's F1..F5: ESC [ [ A..E.
constexpr std::uint32_t ConsoleFunctionKeyPrefix = '[';
// More parameter text than any key's sequence holds: the sequence is no key.
constexpr std::size_t LongestParameters = 16;

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4.
constexpr int NoModifier = 1;
constexpr int ShiftOnly = 2;

struct FinalKey {
  std::uint32_t final;
  int dosKey;
};

// ESC [ or ESC O, the parameters, then one of these.
constexpr std::array LetterKeys = {
    FinalKey{'A', keys::Up},     FinalKey{'B', keys::Down},   FinalKey{'C', keys::Right},
    FinalKey{'D', keys::Left},   FinalKey{'H', keys::Home},   FinalKey{'F', keys::End},
    FinalKey{'P', keys::F1},     FinalKey{'Q', keys::F1 + 1}, FinalKey{'R', keys::F1 + 2},
    FinalKey{'S', keys::F1 + 3},
};
// rxvt's shifted arrows, ESC [ a..d.
constexpr std::array RxvtShiftedArrows = {
    FinalKey{'a', keys::Up},
    FinalKey{'b', keys::Down},
    FinalKey{'c', keys::Right},
    FinalKey{'d', keys::Left},
};
constexpr std::array ConsoleFunctionKeys = {
    FinalKey{'A', keys::F1},     FinalKey{'B', keys::F1 + 1}, FinalKey{'C', keys::F1 + 2},
    FinalKey{'D', keys::F1 + 3}, FinalKey{'E', keys::F1 + 4},
};

struct NumberedEntry {
  int number;
  int dosKey;
};
// ESC [ number ~ (also ending in "$", rxvt's shifted form).
constexpr std::array NumberedKeys = {
    NumberedEntry{1, keys::Home},    NumberedEntry{2, keys::Insert},
    NumberedEntry{3, keys::Delete},  NumberedEntry{4, keys::End},
    NumberedEntry{5, keys::PageUp},  NumberedEntry{6, keys::PageDown},
    NumberedEntry{7, keys::Home},    NumberedEntry{8, keys::End},
    NumberedEntry{11, keys::F1},     NumberedEntry{12, keys::F1 + 1},
    NumberedEntry{13, keys::F1 + 2}, NumberedEntry{14, keys::F1 + 3},
    NumberedEntry{15, keys::F1 + 4}, NumberedEntry{17, keys::F1 + 5},
    NumberedEntry{18, keys::F1 + 6}, NumberedEntry{19, keys::F1 + 7},
    NumberedEntry{20, keys::F1 + 8}, NumberedEntry{21, keys::F10},
};

template <class Table>
std::optional<int> KeyWithFinal(const Table& table, std::uint32_t final) {
  for (const FinalKey& entry : table) {
    if (entry.final == final) return entry.dosKey;
  }
  return std::nullopt;
}

std::optional<int> KeyWithNumber(int number) {
  for (const NumberedEntry& entry : NumberedKeys) {
    if (entry.number == number) return entry.dosKey;
  }
  return std::nullopt;
}

bool InRange(std::uint32_t code, std::uint32_t first, std::uint32_t last) {
  return code >= first && code <= last;
}

// The sequence's body after its introducer: parameter text, and the final byte.
struct Sequence {
  std::string parameters;
  std::uint32_t final = 0;
  bool intermediates = false;
};

// The numbers of the parameter text ("1;2" gives 1 and 2; an empty one is 0); nothing
// when it holds anything but digits and semicolons (a private sequence, not a key's).
std::optional<std::vector<int>> Numbers(const std::string& parameters) {
  std::vector<int> numbers{0};
  for (const char character : parameters) {
    if (character == ';') {
      numbers.push_back(0);
    } else if (character >= '0' && character <= '9' && numbers.back() < 1000) {
      numbers.back() = numbers.back() * 10 + (character - '0');
    } else {
      return std::nullopt;
    }
  }
  return numbers;
}

std::optional<int> KeyOf(std::uint32_t introducer, const Sequence& sequence) {
  if (sequence.intermediates || sequence.parameters.size() > LongestParameters) {
    return std::nullopt;
  }
  const auto numbers = Numbers(sequence.parameters);
  if (!numbers) return std::nullopt;
  const int modifier = numbers->size() > 1 ? (*numbers)[1] : NoModifier;
  if (numbers->size() > 2 || (modifier != NoModifier && modifier != ShiftOnly)) {
    return std::nullopt;
  }
  const int first = numbers->front();
  if (introducer == CsiIntroducer &&
      (sequence.final == '~' || sequence.final == RxvtShiftedFinal)) {
    return KeyWithNumber(first);
  }
  // A letter's sequence carries no number but the 1 before a modifier.
  if (first > 1) return std::nullopt;
  if (introducer == CsiIntroducer && sequence.parameters.empty()) {
    if (auto key = KeyWithFinal(RxvtShiftedArrows, sequence.final)) return key;
  }
  return KeyWithFinal(LetterKeys, sequence.final);
}

// Keeps one character more than any key's parameters, enough to tell that it is none.
void AddParameter(Sequence& sequence, std::uint32_t code) {
  if (sequence.parameters.size() <= LongestParameters) {
    sequence.parameters.push_back(static_cast<char>(code));
  }
}

// Reads the sequence after its introducer, up to its final byte. Nothing when it was cut
// short: by a pause, or by a unit that cannot be part of it (which is given back).
std::optional<Sequence> ReadSequence(std::uint32_t introducer, TerminalKeySource& rest) {
  Sequence sequence;
  for (;;) {
    const std::optional<TerminalKey> unit = rest.Next();
    if (!unit) return std::nullopt;
    if (unit->functionKey || !InRange(unit->code, IntermediateFirst, FinalLast)) {
      rest.PutBack(*unit);
      return std::nullopt;
    }
    const std::uint32_t code = unit->code;
    if (introducer == CsiIntroducer && InRange(code, ParameterFirst, ParameterLast) &&
        !sequence.intermediates) {
      AddParameter(sequence, code);
    } else if (introducer == CsiIntroducer && code == RxvtShiftedFinal &&
               !sequence.parameters.empty() && !sequence.intermediates) {
      sequence.final = code;
      return sequence;
    } else if (introducer == CsiIntroducer && InRange(code, IntermediateFirst, IntermediateLast)) {
      sequence.intermediates = true;
    } else if (introducer == Ss3Introducer && InRange(code, ParameterFirst, ParameterLast)) {
      AddParameter(sequence, code);
    } else {
      sequence.final = code;
      return sequence;
    }
  }
}

}  // namespace

std::optional<int> DecodeKey(TerminalKey first, TerminalKeySource& rest) {
  if (first.functionKey || first.code != EscapeCharacter) return TranslateKey(first);
  const std::optional<TerminalKey> next = rest.Arrived();
  if (!next) return keys::Escape;
  if (next->functionKey || (next->code != CsiIntroducer && next->code != Ss3Introducer)) {
    rest.PutBack(*next);
    return keys::Escape;
  }
  const std::uint32_t introducer = next->code;
  const std::optional<TerminalKey> third = rest.Next();
  if (!third) {
    // Esc and then [ or O typed, not a key's sequence.
    rest.PutBack(*next);
    return keys::Escape;
  }
  rest.PutBack(*third);
  const std::optional<Sequence> sequence = ReadSequence(introducer, rest);
  if (!sequence) return std::nullopt;
  if (introducer == CsiIntroducer && sequence->final == ConsoleFunctionKeyPrefix &&
      sequence->parameters.empty()) {
    const std::optional<TerminalKey> letter = rest.Next();
    if (!letter || letter->functionKey) {
      if (letter) rest.PutBack(*letter);
      return std::nullopt;
    }
    return KeyWithFinal(ConsoleFunctionKeys, letter->code);
  }
  return KeyOf(introducer, *sequence);
}

}  // namespace vostrika::platform
