/*
 * Draws pick lines and runs a framed, scrolling box of them. RunListBox saves the screen and works
 * out the layout once, then loops: it brings the highlight into view, draws the whole box again
 * and reads one key. Apart from the ending keys, a key changes only the highlighted index or a
 * mark; the top of the window follows at the next turn. Drawing and searching by letter both go
 * through ListLetter, so the coloured letter is the one a key finds.
 */
#include "screenkit/list_box.h"

#include <algorithm>

#include "platform/terminal/input.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/fast_write.h"
#include "screenkit/palette.h"
#include "screenkit/window.h"

namespace vostrika::screenkit {

namespace keys = platform::keys;

namespace {

bool IsAsciiLetterOrDigit(char character) {
  return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
         (character >= '0' && character <= '9');
}

char AsciiUpper(char character) {
  return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A')
                                              : character;
}

// A capital wins over an earlier digit or small letter: "3 Files" gives 2, "3 files" gives 0, and
// a text of dots gives nothing.
std::optional<std::size_t> ListLetter(std::string_view text) {
  if (auto capital = FirstCapitalLetter(text)) return capital;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsAsciiLetterOrDigit(text[i])) return i;
  }
  return std::nullopt;
}

struct Layout {
  int column1 = 1, row1 = ListBoxTopRow, column2 = 1, row2 = ListBoxTopRow;
  int textWidth = 0;
  int shown = 0;
};

// On 80 columns, three texts of at most 13 characters and no title give a width of 20: columns 31
// to 50, rows 7 to 11.
Layout LayoutFor(const ListBox& box) {
  std::size_t longest = 0;
  for (const std::string& text : box.texts) longest = std::max(longest, text.size());
  std::size_t width = longest + ListBoxMargin;
  if (!box.title.empty()) width = std::max(width, box.title.size() + ListBoxTitleMargin);
  // Once the width is held to the screen, textWidth can be less than the longest text, and
  // WritePickLine cuts what does not fit.
  width = std::min(width, static_cast<std::size_t>(platform::ScreenColumns));

  Layout layout;
  const int columns = static_cast<int>(width);
  layout.column1 = (platform::ScreenColumns - columns) / 2 + 1;
  layout.column2 = layout.column1 + columns - 1;
  layout.textWidth = columns - ListBoxMargin;
  layout.shown = std::min(static_cast<int>(box.texts.size()), ListBoxVisibleTexts);
  layout.row2 = layout.row1 + layout.shown + 1;
  return layout;
}

// Reads texts and marks from `top` on without a range check, so top + shown must not pass the
// number of texts. RunListBox keeps it so.
void Draw(const ListBox& box, const Layout& at, int top, int highlighted,
          const std::vector<bool>& marks) {
  DrawBox(at.column1, at.row1, at.column2, at.row2, PickFrameColour, PickBackColour, SingleFrame);
  if (!box.title.empty()) {
    // The title overwrites part of the top frame line, so it comes after the box. It is cut only
    // when the box was held to the screen's width.
    const int room = at.column2 - at.column1 + 1 - ListBoxTitleMargin;
    std::string title = " ";
    title.append(box.title, 0, static_cast<std::size_t>(room)).append(" ");
    const int width = at.column2 - at.column1 + 1;
    WriteAt(at.column1 + (width - static_cast<int>(title.size())) / 2, at.row1, PickTextColour,
            PickBackColour, title);
  }
  for (int line = 0; line < at.shown; ++line) {
    const int index = top + line;
    const auto slot = static_cast<std::size_t>(index);
    const int row = at.row1 + 1 + line;
    const std::string_view text = box.texts[slot];
    WriteAt(at.column1 + 2, row, PickTextColour, PickBackColour,
            std::string(1, marks[slot] ? static_cast<char>(MarkCharacter) : ' '));
    WritePickLine(at.column1 + 3, row, text, at.textWidth, index == highlighted, ListLetter(text));
  }
  if (top > 0) {
    WriteAt(at.column2 - 2, at.row1, PickFrameColour, PickBackColour,
            std::string(1, static_cast<char>(MoreAboveCharacter)));
  }
  if (top + at.shown < static_cast<int>(box.texts.size())) {
    WriteAt(at.column2 - 2, at.row2, PickFrameColour, PickBackColour,
            std::string(1, static_cast<char>(MoreBelowCharacter)));
  }
}

// The next text after `from`, going round, whose highlight letter is the key's.
int NextWithLetter(const std::vector<std::string>& texts, int from, int key) {
  // The search starts after `from` and ends on `from` itself: with 4 texts and from 2, the order
  // is 3, 0, 1, 2. A key that matches nothing leaves the highlight where it is.
  const int count = static_cast<int>(texts.size());
  for (int step = 1; step <= count; ++step) {
    const int index = (from + step) % count;
    const std::string& text = texts[static_cast<std::size_t>(index)];
    if (IsLetterKey(key, text, ListLetter(text))) return index;
  }
  return from;
}

}  // namespace

std::optional<std::size_t> FirstCapitalLetter(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= 'A' && text[i] <= 'Z') return i;
  }
  return std::nullopt;
}

bool IsLetterKey(int key, std::string_view text, std::optional<std::size_t> letter) {
  // Without the range test an extended key could lose its high bits in the cast to char and pass
  // for a letter: 321 would become 65, 'A'.
  if (key <= keys::Space || key > '~' || !letter || *letter >= text.size()) return false;
  return AsciiUpper(static_cast<char>(key)) == AsciiUpper(text[*letter]);
}

void WritePickText(int column, int row, std::string_view text, bool current,
                   std::optional<std::size_t> letter) {
  const int background = current ? PickCurrentBackColour : PickBackColour;
  WriteAt(column, row, PickTextColour, background, text);
  // The letter was found in the uncut text, so in a shortened line it can lie past the end;
  // nothing is recoloured then.
  if (letter && *letter < text.size()) {
    const int at = column + static_cast<int>(*letter);
    RecolourRegion(at, row, at, row, PickLetterColour, background);
  }
}

void WritePickLine(int column, int row, std::string_view text, int width, bool current,
                   std::optional<std::size_t> letter) {
  const int background = current ? PickCurrentBackColour : PickBackColour;
  // Cutting and then filling gives exactly `width` characters, so a line drawn again covers all of
  // the one before it. A negative width counts as 0.
  std::string padded(text.substr(0, static_cast<std::size_t>(std::max(width, 0))));
  padded.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
  WriteAt(column, row, PickTextColour, background,
          std::string(1, current ? static_cast<char>(CurrentLeftMarker) : ' '));
  WritePickText(column + 1, row, padded, current, letter);
  WriteAt(column + 1 + width, row, PickTextColour, background,
          std::string(1, current ? static_cast<char>(CurrentRightMarker) : ' '));
}

ListBoxEnd RunListBox(const ListBox& box) {
  const int count = static_cast<int>(box.texts.size());
  // An empty list ends as if Esc had been pressed, before anything is drawn. The clamp below also
  // relies on this, as its upper bound would be -1.
  if (count == 0) return {keys::Escape, 0};

  const platform::ScreenModel under = platform::Screen();
  const Layout layout = LayoutFor(box);
  std::vector<bool> marks(box.texts.size(), false);
  int highlighted = std::clamp(box.highlighted, 0, count - 1);
  // A highlight that starts further down stands at the top of the window, so that
  // the texts after it are in view.
  int top = std::min(highlighted, count - layout.shown);
  CursorOff();
  for (;;) {
    // The window moves just far enough to show the highlight: with ten rows and top 0, a highlight
    // of 10 gives top 1.
    if (highlighted < top) top = highlighted;
    if (highlighted >= top + layout.shown) top = highlighted - layout.shown + 1;
    Draw(box, layout, top, highlighted, marks);

    const int key = platform::ReadKey();
    switch (key) {
      case keys::Enter:
      case keys::LeftButton:
      case keys::Escape:
      case keys::RightButton:
        platform::Screen() = under;
        // The highlighted index comes back after Esc and the right button too, so the caller must
        // look at the key to tell a choice from a cancel.
        return {key, highlighted};
      case keys::Up:
      case keys::MouseUp:
        highlighted = std::max(highlighted - 1, 0);
        break;
      case keys::Down:
      case keys::MouseDown:
        highlighted = std::min(highlighted + 1, count - 1);
        break;
      case keys::Home:
        highlighted = 0;
        break;
      case keys::End:
        highlighted = count - 1;
        break;
      case keys::PageUp:
        highlighted = std::max(highlighted - ListBoxVisibleTexts, 0);
        break;
      case keys::PageDown:
        highlighted = std::min(highlighted + ListBoxVisibleTexts, count - 1);
        break;
      case keys::Space:
        if (box.marking) {
          const auto slot = static_cast<std::size_t>(highlighted);
          marks[slot] = !marks[slot];
        }
        break;
      default:
        highlighted = NextWithLetter(box.texts, highlighted, key);
        break;
    }
  }
}

}  // namespace vostrika::screenkit
