#include "text/strings.h"

#include <algorithm>
#include <vector>

namespace vostrika::text {

namespace {

constexpr int MaximumWordCount = 255;
constexpr char Blank = ' ';
constexpr char HexMarker = '$';

// Where each word begins and ends (one past its last character).
struct WordSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

std::vector<WordSpan> FindWords(std::string_view text) {
  std::vector<WordSpan> words;
  std::size_t position = 0;
  while (position < text.size()) {
    while (position < text.size() && text[position] == Blank) ++position;
    if (position == text.size()) break;
    WordSpan word{position, position};
    while (position < text.size() && text[position] != Blank) ++position;
    word.end = position;
    words.push_back(word);
  }
  return words;
}

int DigitValue(char character, int base) {
  int value = -1;
  if (character >= '0' && character <= '9') value = character - '0';
  if (character >= 'A' && character <= 'F') value = character - 'A' + 10;
  if (character >= 'a' && character <= 'f') value = character - 'a' + 10;
  return value < base ? value : -1;
}

}  // namespace

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& character : upper) {
    if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 'a' + 'A');
  }
  return upper;
}

int WordCount(std::string_view text) {
  return std::min(static_cast<int>(FindWords(text).size()), MaximumWordCount);
}

std::string ExtractWords(std::string_view text, int first, int count) {
  const std::vector<WordSpan> words = FindWords(text);
  if (first < 1 || count < 1 || static_cast<std::size_t>(first) > words.size()) return {};
  const std::size_t begin = words[static_cast<std::size_t>(first - 1)].begin;
  const std::size_t last =
      static_cast<std::size_t>(first - 1) + static_cast<std::size_t>(count) - 1;
  const std::size_t end = last < words.size() ? words[last].end : text.size();
  return std::string(text.substr(begin, end - begin));
}

std::string IntToText(std::int32_t number) {
  return std::to_string(number);
}

std::string SecondsText(std::int64_t milliseconds) {
  std::string text = std::to_string(milliseconds / 1000);
  if (milliseconds % 1000 != 0) {
    std::string fraction = std::to_string(1000 + milliseconds % 1000).substr(1);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += "." + fraction;
  }
  return text + " s";
}

std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::int16_t TextToInt(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size() && text[position] == Blank) ++position;
  bool negative = false;
  if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
    negative = text[position] == '-';
    ++position;
  }
  int base = 10;
  if (position < text.size() && text[position] == HexMarker) {
    base = 16;
    ++position;
  }
  if (position == text.size()) return 0;

  // Decimal numbers must lie in the signed 16-bit range; hex numbers are 16-bit
  // patterns ($FFFF is -1).
  const std::int64_t limit = base == 16 ? 0xFFFF : (negative ? 32768 : 32767);
  std::int64_t value = 0;
  for (; position < text.size(); ++position) {
    const int digit = DigitValue(text[position], base);
    if (digit < 0) return 0;
    value = value * base + digit;
    if (value > limit) return 0;
  }
  if (base == 16) value = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return static_cast<std::int16_t>(negative ? -value : value);
}

std::string Cut(std::string text, std::size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

}  // namespace vostrika::text
