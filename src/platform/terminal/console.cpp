/*
 * Keeps a text cursor and a current colour on top of the shared screen model and changes only that
 * model; nothing here sends it to the terminal. ConsoleWrite and the echo of ReadLine both go
 * through PutCharacter and NextRow, so they wrap and scroll alike. The colour persists between
 * calls and also fills cleared, erased and scrolled-in cells.
 */
#include "platform/terminal/console.h"

#include <algorithm>

#include "platform/terminal/input.h"
#include "platform/terminal/screen_model.h"

namespace vostrika::platform {

namespace {

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char BackspaceCharacter = '\b';

std::uint8_t textAttribute = Attribute(NormalForeground, NormalBackground);

Cell Blank() {
  return {' ', textAttribute};
}

// Cells lie row after row, so copying from the second row onwards moves everything up by one. The
// ranges overlap, which a forward copy allows because the target comes first.
void ScrollUp() {
  ScreenModel& screen = Screen();
  std::copy(screen.cells.begin() + ScreenColumns, screen.cells.end(), screen.cells.begin());
  std::fill(screen.cells.end() - ScreenColumns, screen.cells.end(), Blank());
}

void NextRow() {
  ScreenModel& screen = Screen();
  if (screen.cursorRow < ScreenRows) {
    ++screen.cursorRow;
  } else {
    ScrollUp();
  }
}

// The cell at the cursor gets the character; the cursor moves on, and past column 80
// to the start of the next row.
void PutCharacter(std::uint8_t character) {
  ScreenModel& screen = Screen();
  screen.At(screen.cursorColumn, screen.cursorRow) = {character, textAttribute};
  // The wrap happens at once, not with the next character: filling column 80 of row 25 scrolls
  // immediately and leaves the cursor at 1,25.
  if (++screen.cursorColumn > ScreenColumns) {
    screen.cursorColumn = 1;
    NextRow();
  }
}

// Takes back the character before the cursor, also when the line has wrapped onto
// this row.
void EraseBackwards() {
  ScreenModel& screen = Screen();
  // From 1,5 this goes back to 80,4; at 1,1 there is nothing before the cursor and no cell
  // changes.
  if (screen.cursorColumn > 1) {
    --screen.cursorColumn;
  } else if (screen.cursorRow > 1) {
    screen.cursorColumn = ScreenColumns;
    --screen.cursorRow;
  } else {
    return;
  }
  screen.At(screen.cursorColumn, screen.cursorRow) = Blank();
}

}  // namespace

void ClearScreen() {
  ScreenModel& screen = Screen();
  screen.cells.fill(Blank());
  screen.cursorColumn = 1;
  screen.cursorRow = 1;
}

void GotoXY(int column, int row) {
  // One bad coordinate discards both, so the cursor stays where it was.
  if (!ScreenModel::Contains(column, row)) return;
  Screen().cursorColumn = column;
  Screen().cursorRow = row;
}

void SetTextColours(int foreground, int background) {
  textAttribute = Attribute(foreground, background);
}

void SetNormalTextColours() {
  SetTextColours(NormalForeground, NormalBackground);
}

void ConsoleWrite(std::string_view text) {
  ScreenModel& screen = Screen();
  for (const char character : text) {
    switch (character) {
      case CarriageReturn:
        screen.cursorColumn = 1;
        break;
      case LineFeed:
        // The column is kept: "ab", line feed, "c" written from 1,1 puts the c at 3,2.
        NextRow();
        break;
      case BackspaceCharacter:
        // Only the cursor moves; unlike EraseBackwards, the character stays on the screen.
        screen.cursorColumn = std::max(1, screen.cursorColumn - 1);
        break;
      default:
        PutCharacter(static_cast<std::uint8_t>(character));
    }
  }
}

// The line and its echo grow and shrink together, so Backspace on an empty line leaves a prompt
// before it untouched. A 128th character is neither stored nor echoed.
std::string ReadLine() {
  std::string line;
  for (;;) {
    const int key = ReadKey();
    if (key == keys::Enter) break;
    if (key == keys::Backspace) {
      if (!line.empty()) {
        line.pop_back();
        EraseBackwards();
      }
    } else if (keys::IsTypedCharacter(key) && line.size() < ReadLineCapacity) {
      line.push_back(static_cast<char>(key));
      PutCharacter(static_cast<std::uint8_t>(key));
    }
  }
  Screen().cursorColumn = 1;
  NextRow();
  return line;
}

void ResetConsoleForTesting() {
  SetNormalTextColours();
}

}  // namespace vostrika::platform
