// What the toolkit's pick boxes share: the pull-down menu, the pick list and the file
// picker draw their lines in one palette, mark the current line with the characters
// 16 and 17 and show each text's highlight letter; the pick list and the file picker
// run the same framed, scrolling list box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vostrika::screenkit {

inline constexpr std::uint8_t CurrentLeftMarker = 16;
inline constexpr std::uint8_t CurrentRightMarker = 17;
inline constexpr std::uint8_t MarkCharacter = 251;
inline constexpr std::uint8_t MoreAboveCharacter = 24;
inline constexpr std::uint8_t MoreBelowCharacter = 25;

// Where the text's first capital letter A..Z stands, if it has one.
std::optional<std::size_t> FirstCapitalLetter(std::string_view text);
// Whether the key is the text's highlight letter at `letter`, in either case.
bool IsLetterKey(int key, std::string_view text, std::optional<std::size_t> letter);

// The text in the pick colours (the current one on the current background), its
// letter at `letter` in the letter colour.
void WritePickText(int column, int row, std::string_view text, bool current,
                   std::optional<std::size_t> letter);
// Marker, text padded with blanks to `width`, marker: the markers are 16 and 17 on the
// current line and blanks on the others.
void WritePickLine(int column, int row, std::string_view text, int width, bool current,
                   std::optional<std::size_t> letter);

inline constexpr int ListBoxTopRow = 7;
inline constexpr int ListBoxVisibleTexts = 10;
// Frame, blank, mark, marker and marker, blank, frame around the text.
inline constexpr int ListBoxMargin = 7;
// Frame, rule and blank on either side of a title in the top frame line.
inline constexpr int ListBoxTitleMargin = 6;

struct ListBox {
  std::vector<std::string> texts;  // as shown
  std::string title;               // shown in the top frame line when not empty
  bool marking = false;            // whether the space bar marks texts
  int highlighted = 0;             // from 0
};

struct ListBoxEnd {
  int key = 0;          // Enter, the left button, Esc or the right button
  int highlighted = 0;  // from 0
};

// Draws the box centred from row 7, seven columns wider than its longest text (wider
// when the title needs it, never wider than the screen), and moves the highlight until
// one of the ending keys. The screen under the box is put back before it returns.
// A letter moves to the next text whose highlight letter it is: its first capital
// letter or, in a text without one, its first letter or digit.
ListBoxEnd RunListBox(const ListBox& box);

}  // namespace vostrika::screenkit
