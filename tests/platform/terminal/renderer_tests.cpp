#include <gtest/gtest.h>

#include <vector>

#include "platform/terminal/renderer.h"
#include "platform/time/clock.h"
#include "support/test_host.h"

namespace vostrika::platform {
namespace {

using testing::TestHost;

// Remembers every call the renderer makes.
class RecordingTerminal final : public TerminalAdapter {
 public:
  struct Write {
    int column;
    int row;
    Cell cell;
    friend bool operator==(const Write&, const Write&) = default;
  };

  TerminalSize size;
  std::vector<Write> writes;
  int tooSmallShown = 0;
  int flushes = 0;
  int bells = 0;
  struct {
    int column = 0;
    int row = 0;
    CursorShape shape = CursorShape::Underline;
  } cursor;

  TerminalSize Size() override { return size; }
  void WriteCell(int column, int row, Cell cell) override { writes.push_back({column, row, cell}); }
  void SetCursor(int column, int row, CursorShape shape) override { cursor = {column, row, shape}; }
  void ShowTooSmall(TerminalSize) override { ++tooSmallShown; }
  void Flush() override { ++flushes; }
  void RingBell() override { ++bells; }

  void Forget() { writes.clear(); }
};

class RendererTest : public ::testing::Test {
 protected:
  RendererTest() { InstallTerminal(terminal); }
  ~RendererTest() override {
    static HeadlessTerminal headless;
    InstallTerminal(headless);
  }

  TestHost host;
  RecordingTerminal terminal;
};

constexpr int AllCells = ScreenColumns * ScreenRows;

TEST_F(RendererTest, OnlyChangedCellsAreWrittenAndTheCursorFollows) {
  FlushScreen();
  EXPECT_EQ(terminal.writes.size(), static_cast<std::size_t>(AllCells));
  EXPECT_EQ(terminal.flushes, 1);

  terminal.Forget();
  Screen().At(1, 1) = {'A', 0x1F};
  Screen().At(80, 25) = {0xB1, 0x1F};
  Screen().At(40, 12).attribute = 0x4E;  // colour alone changes too
  Screen().At(41, 12) = Cell{};          // written with what it already holds
  Screen().cursorColumn = 7;
  Screen().cursorRow = 9;
  Screen().cursorShape = CursorShape::Hidden;
  FlushScreen();
  const std::vector<RecordingTerminal::Write> expected = {
      {1, 1, {'A', 0x1F}}, {40, 12, {' ', 0x4E}}, {80, 25, {0xB1, 0x1F}}};
  EXPECT_EQ(terminal.writes, expected);
  EXPECT_EQ(terminal.cursor.column, 7);
  EXPECT_EQ(terminal.cursor.row, 9);
  EXPECT_EQ(terminal.cursor.shape, CursorShape::Hidden);

  terminal.Forget();
  FlushScreen();
  EXPECT_TRUE(terminal.writes.empty());
}

TEST_F(RendererTest, FlushIfDueCoalescesTheWritesOf30Milliseconds) {
  FlushScreen();
  terminal.Forget();
  struct Step {
    int atMs;
    bool flushed;
  };
  // Each step rewrites a counter cell; the flush comes once 30 ms have passed.
  const Step steps[] = {{1, false},  {15, false}, {29, false}, {30, true},
                        {31, false}, {59, false}, {60, true}};
  const Instant start = Now();
  std::uint8_t counter = '0';
  for (const Step& step : steps) {
    host.clock.Advance(start + Milliseconds(step.atMs) - Now());
    Screen().At(10, 5).character = ++counter;
    const int flushesBefore = terminal.flushes;
    FlushScreenIfDue();
    EXPECT_EQ(terminal.flushes - flushesBefore, step.flushed ? 1 : 0)
        << "at " << step.atMs << " ms";
    if (step.flushed) {
      ASSERT_EQ(terminal.writes.size(), 1U);
      EXPECT_EQ(terminal.writes.back().cell.character, counter);
      terminal.Forget();
    }
  }
  EXPECT_TRUE(terminal.writes.empty());
}

TEST_F(RendererTest, InvalidateRewritesEveryCell) {
  Screen().At(3, 3).character = 'x';
  FlushScreen();
  terminal.Forget();
  InvalidateTerminal();
  FlushScreen();
  ASSERT_EQ(terminal.writes.size(), static_cast<std::size_t>(AllCells));
  EXPECT_EQ(terminal.writes[2 * ScreenColumns + 2], (RecordingTerminal::Write{3, 3, {'x', 0x07}}));
}

TEST_F(RendererTest, TooSmallTerminalGetsTheMessageOnceAndAFullRedrawWhenItFits) {
  FlushScreen();
  terminal.Forget();
  for (const TerminalSize small : {TerminalSize{79, 25}, TerminalSize{80, 24}}) {
    terminal.size = small;
    Screen().At(5, 5).character = 'a';
    FlushScreen();
    FlushScreen();
    EXPECT_EQ(terminal.tooSmallShown, 1);
    EXPECT_TRUE(terminal.writes.empty());

    terminal.size = {120, 40};
    FlushScreen();
    EXPECT_EQ(terminal.writes.size(), static_cast<std::size_t>(AllCells));
    terminal.Forget();
    terminal.tooSmallShown = 0;
  }
}

TEST_F(RendererTest, ToneRingsTheBellAfterShowingTheScreenAndKeepsTheDuration) {
  Screen().At(1, 2).character = 'q';
  const Instant before = Now();
  Tone(800, 150);
  EXPECT_EQ(terminal.bells, 1);
  EXPECT_EQ(terminal.writes.size(), static_cast<std::size_t>(AllCells));
  EXPECT_EQ(Now() - before, Milliseconds(150));
}

}  // namespace
}  // namespace vostrika::platform
