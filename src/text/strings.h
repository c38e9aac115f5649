// The string helpers of the whole system: upper case, words, numbers and counts as text,
// cutting. Texts are code page 437 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vostrika::text {

// a..z turned into A..Z; nothing else changes.
std::string UpperCase(std::string_view text);
// Runs of characters other than the blank (at most 255).
int WordCount(std::string_view text);
// From the start of word `first` to the end of word first + count - 1, inner blanks
// kept; to the end of the text when fewer words follow; empty when `first` is missing.
std::string ExtractWords(std::string_view text, int first, int count);
std::string IntToText(std::int32_t number);
// A time in seconds as a person writes it: "2 s", "0.5 s", "1.25 s".
std::string SecondsText(std::int64_t milliseconds);
// The count and its noun: "1 message", "32 messages".
std::string Counted(std::size_t count, std::string_view one, std::string_view many);
// Leading blanks skipped, optional sign, decimal digits or $ and hex digits;
// 0 when empty or not a number. Signed 16-bit.
std::int16_t TextToInt(std::string_view text);
// The text cut to at most `length` characters.
std::string Cut(std::string text, std::size_t length);

}  // namespace vostrika::text
