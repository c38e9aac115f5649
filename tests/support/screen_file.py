#!/usr/bin/python3
"""An 80x25 screen as a text file with its colours, for the golden screens.

  screen_file.py record FILE TITLE [--vary ROW:FIRST-LAST]... [--vary-colour ROW:FIRST-LAST]...
                        [--replace OLD=NEW]...
      reads tmux's `capture-pane -e -N -p` of the screen on standard input and writes FILE
  screen_file.py compare EXPECTED SHOWN
      says how SHOWN differs from EXPECTED, row by row and cell by cell; exit code 1 when
      it does

A screen file holds its title, then the 25 rows of text (blanks at the end of a row left
out), then the 25 rows of colours, one symbol a cell, then what each symbol stands for:
the PC's colours, foreground on background (a background of 8 to 15 blinks on the dark
one), as the program wrote them. What differs from run to run is not compared: a cell
whose symbol is * not at all (--vary; its character is written as * too), one whose
symbol is ? not for its colour (--vary-colour). --replace puts NEW in place of OLD (of
the same length) in the text before anything else, for a path that differs from run to
run.
"""
import argparse
import re
import sys

COLUMNS = 80
ROWS = 25
VARIES = "*"
COLOUR_VARIES = "?"
SYMBOLS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
COLOUR_NAMES = [
    "black", "blue", "green", "cyan", "red", "magenta", "brown", "light grey",
    "dark grey", "light blue", "light green", "light cyan", "light red", "light magenta",
    "yellow", "white",
]
# A terminal's colour number (ANSI order: red is 1, blue 4) -> the PC's (blue is 1, red 4).
PC_COLOUR_OF = [0, 4, 2, 6, 1, 5, 3, 7]
SGR = re.compile(r"\x1b\[([0-9;:]*)m")
# SGR codes that turn one quality of the pen on or off.
SWITCHES = {1: ("bold", True), 22: ("bold", False), 5: ("blink", True), 6: ("blink", True),
            25: ("blink", False), 7: ("reverse", True), 27: ("reverse", False)}
DEFAULT = None


def pc_colour(terminal_colour):
    return PC_COLOUR_OF[terminal_colour & 7] + (terminal_colour & 8)


# The first SGR code of each run of eight colours: which colour it sets, and how bright.
COLOUR_RUNS = ((30, "foreground", 0), (90, "foreground", 8), (40, "background", 0),
               (100, "background", 8))


def colour_set_by(code):
    """The pen's colour that an SGR code sets, and to what; None for another code."""
    for first, which, bright in COLOUR_RUNS:
        if first <= code < first + 8:
            return which, pc_colour(code - first + bright)
    return {39: ("foreground", DEFAULT), 49: ("background", DEFAULT)}.get(code)


class Pen:
    """What SGR sequences have set so far, as tmux's capture writes them."""

    def __init__(self):
        self.reset()

    def reset(self):
        self.foreground = DEFAULT
        self.background = DEFAULT
        self.bold = self.blink = self.reverse = False

    def apply(self, parameters):
        codes = [int(code) if code else 0 for code in re.split("[;:]", parameters)]
        index = 0
        while index < len(codes):
            code = codes[index]
            if code == 0:
                self.reset()
            elif code in SWITCHES:
                setattr(self, *SWITCHES[code])
            elif colour_set_by(code):
                setattr(self, *colour_set_by(code))
            elif code in (38, 48) and index + 2 < len(codes) and codes[index + 1] == 5:
                colour = pc_colour(codes[index + 2]) if codes[index + 2] < 16 else codes[index + 2]
                if code == 38:
                    self.foreground = colour
                else:
                    self.background = colour
                index += 2
            index += 1

    def look(self):
        """The cell's colours in words: "15 on 1 (white on blue)"."""
        foreground, background = self.foreground, self.background
        if self.bold and foreground is not DEFAULT and foreground < 8:
            foreground += 8
        if self.blink and background is not DEFAULT and background < 8:
            background += 8
        look = f"{number(foreground)} on {number(background)} ({name(foreground)} on " \
               f"{name(background, background_of=True)})"
        return look + (", reversed" if self.reverse else "")


def number(colour):
    return "default" if colour is DEFAULT else str(colour)


def name(colour, background_of=False):
    if colour is DEFAULT:
        return "the terminal's own"
    if colour >= len(COLOUR_NAMES):
        return f"colour {colour}"
    if background_of and colour >= 8:
        return "blinking " + COLOUR_NAMES[colour - 8]
    return COLOUR_NAMES[colour]


def read_capture(capture):
    """The cells of a capture: 25 rows of 80 (character, look)."""
    pen = Pen()
    rows = []
    for line in capture.split("\n")[:ROWS]:
        cells = []
        position = 0
        for match in SGR.finditer(line):
            cells += [(character, pen.look()) for character in line[position:match.start()]]
            pen.apply(match.group(1))
            position = match.end()
        cells += [(character, pen.look()) for character in line[position:]]
        cells = cells[:COLUMNS]
        cells += [(" ", pen.look())] * (COLUMNS - len(cells))
        rows.append(cells)
    blank = [(" ", Pen().look())] * COLUMNS
    rows += [blank] * (ROWS - len(rows))
    return rows


def parse_vary(text):
    row, columns = text.split(":")
    first, last = columns.split("-")
    return int(row), int(first), int(last)


def record(arguments):
    capture = sys.stdin.read()
    for replacement in arguments.replace:
        old, new = replacement.split("=", 1)
        if len(old) != len(new):
            sys.exit(f"--replace {replacement}: the texts differ in length")
        capture = capture.replace(old, new)
    rows = read_capture(capture)
    def cells(ranges):
        return {(row, column) for row, first, last in map(parse_vary, ranges)
                for column in range(first, last + 1)}

    varies, colour_varies = cells(arguments.vary), cells(arguments.vary_colour)
    symbols = {}
    text_rows, colour_rows = [], []
    for row_number, cells in enumerate(rows, start=1):
        text, colours = "", ""
        for column, (character, look) in enumerate(cells, start=1):
            if (row_number, column) in varies:
                text += VARIES
                colours += VARIES
                continue
            text += character
            if (row_number, column) in colour_varies:
                colours += COLOUR_VARIES
                continue
            if look not in symbols:
                if len(symbols) == len(SYMBOLS):
                    sys.exit("more colours on one screen than symbols for them")
                symbols[look] = SYMBOLS[len(symbols)]
            colours += symbols[look]
        text_rows.append(text.rstrip(" "))
        colour_rows.append(colours)
    lines = [arguments.title, "text:"] + text_rows + ["colours:"] + colour_rows + ["where:"]
    lines += [f"{symbol}  {look}" for look, symbol in symbols.items()]
    if varies:
        lines.append(f"{VARIES}  not compared: differs from run to run")
    if colour_varies:
        lines.append(f"{COLOUR_VARIES}  its colour not compared: differs from run to run")
    with open(arguments.file, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


class ScreenFile:
    def __init__(self, path):
        with open(path, encoding="utf-8") as file:
            lines = file.read().split("\n")
        self.title = lines[0]
        text_at, colours_at, where_at = (lines.index(h) for h in ("text:", "colours:", "where:"))
        self.text = [row.ljust(COLUMNS) for row in lines[text_at + 1:colours_at]]
        self.colours = lines[colours_at + 1:where_at]
        self.looks = {line[0]: line[3:] for line in lines[where_at + 1:] if line}
        if len(self.text) != ROWS or len(self.colours) != ROWS:
            sys.exit(f"{path}: not {ROWS} rows of text and of colours")

    def look(self, row, column):
        return self.looks.get(self.colours[row][column], "?")


def column_runs(columns):
    """[3, 4, 5, 9] -> "columns 3-5, 9"."""
    runs = []
    for column in columns:
        if runs and runs[-1][1] == column - 1:
            runs[-1][1] = column
        else:
            runs.append([column, column])
    words = [f"{first}-{last}" if first != last else f"{first}" for first, last in runs]
    return ("columns " if len(columns) > 1 else "column ") + ", ".join(words)


def compare(arguments):
    expected, shown = ScreenFile(arguments.expected), ScreenFile(arguments.shown)
    differences = []
    text_rows = []
    for row in range(ROWS):
        compared = [c for c in range(COLUMNS) if expected.colours[row][c] != VARIES]
        if any(expected.text[row][c] != shown.text[row][c] for c in compared):
            text_rows.append(row)
        # Cells of one row that differ in the same way, together.
        changes = {}
        for column in compared:
            if expected.colours[row][column] == COLOUR_VARIES:
                continue
            was, now = expected.look(row, column), shown.look(row, column)
            if was != now:
                changes.setdefault((was, now), []).append(column + 1)
        for (was, now), columns in changes.items():
            differences.append(f"row {row + 1}, {column_runs(columns)}: {now}, "
                               f"where {was} was expected")
    if not text_rows and not differences:
        return 0
    print(f"The screen \"{expected.title}\" differs from {arguments.expected}:")
    if text_rows:
        print("text (- expected, + shown):")
        for row in text_rows:
            marks = "".join("^" if expected.colours[row][c] != VARIES and
                            expected.text[row][c] != shown.text[row][c] else " "
                            for c in range(COLUMNS))
            print(f"  row {row + 1:2}  - |{expected.text[row]}|")
            print(f"          + |{shown.text[row]}|")
            print(f"             {marks.rstrip()}")
    if differences:
        print("colours:")
        for difference in differences:
            print("  " + difference)
    return 1


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    recording = commands.add_parser("record")
    recording.add_argument("file")
    recording.add_argument("title")
    recording.add_argument("--vary", action="append", default=[])
    recording.add_argument("--vary-colour", action="append", default=[])
    recording.add_argument("--replace", action="append", default=[])
    comparing = commands.add_parser("compare")
    comparing.add_argument("expected")
    comparing.add_argument("shown")
    arguments = parser.parse_args()
    if arguments.command == "record":
        record(arguments)
        return 0
    return compare(arguments)


if __name__ == "__main__":
    sys.exit(main())
