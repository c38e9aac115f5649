// The text console on the screen model, as the DOS console services gave it: a text
// cursor (the screen's own cursor), text colours, output that advances the cursor,
// wraps at column 80 and scrolls at row 25, and reading a line with echo. Reading a
// single key is ReadKey (input.h).
#pragma once

#include <string>
#include <string_view>

namespace vostrika::platform {

// The colours in force when the program starts: light grey on black.
inline constexpr int NormalForeground = 7;
inline constexpr int NormalBackground = 0;

// The longest line ReadLine takes, as the DOS line input did; further characters are
// not taken.
inline constexpr std::size_t ReadLineCapacity = 127;

// Fills the whole screen with blanks in the current text colours; the cursor goes to 1,1.
void ClearScreen();
// Columns 1..80, rows 1..25; a position off the screen is ignored.
void GotoXY(int column, int row);
void SetTextColours(int foreground, int background);
void SetNormalTextColours();

// Writes at the cursor in the current text colours. Carriage return moves to column 1,
// line feed one row down, backspace one column left (not past column 1).
void ConsoleWrite(std::string_view text);

// Reads a line from the keyboard: printable characters are echoed, Backspace takes
// the last one back, Enter ends the line and moves the cursor to the start of the
// next row. Returns what was typed.
std::string ReadLine();

void ResetConsoleForTesting();

}  // namespace vostrika::platform
