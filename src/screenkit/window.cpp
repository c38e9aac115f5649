#include "screenkit/window.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/terminal/input.h"
#include "platform/terminal/screen_model.h"
#include "platform/time/clock.h"
#include "screenkit/fast_write.h"
#include "screenkit/palette.h"

namespace vostrika::screenkit {

namespace {

struct FrameCharacters {
  std::uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

FrameCharacters FrameFor(int frameStyle) {
  switch (frameStyle) {
    case NoFrame:
      return {' ', ' ', ' ', ' ', ' ', ' '};
    case SingleFrame:
      return {218, 191, 192, 217, 196, 179};
    case DoubleFrame:
      return {201, 187, 200, 188, 205, 186};
    case DoubleSidesFrame:
      return {214, 183, 211, 189, 196, 186};
    case DoubleTopAndBottomFrame:
      return {213, 184, 212, 190, 205, 179};
    default: {
      const auto character = static_cast<std::uint8_t>(frameStyle);
      return {character, character, character, character, character, character};
    }
  }
}

constexpr int GrowStepPauseMs = 8;

std::array<std::optional<platform::ScreenModel>, ScreenSlots>& Slots() {
  static std::array<std::optional<platform::ScreenModel>, ScreenSlots> slots;
  return slots;
}

std::optional<platform::ScreenModel>* SlotAt(int slot) {
  if (slot < 1 || slot > ScreenSlots) return nullptr;
  return &Slots()[static_cast<std::size_t>(slot - 1)];
}

void CopyRectangle(const platform::ScreenModel& from, int column1, int row1, int column2, int row2,
                   int column, int row) {
  platform::ScreenModel& screen = platform::Screen();
  for (int r = row1; r <= row2; ++r) {
    for (int c = column1; c <= column2; ++c) {
      const int toColumn = column + (c - column1);
      const int toRow = row + (r - row1);
      if (platform::ScreenModel::Contains(c, r) &&
          platform::ScreenModel::Contains(toColumn, toRow)) {
        screen.At(toColumn, toRow) = from.At(c, r);
      }
    }
  }
}

}  // namespace

void DrawBox(int column1, int row1, int column2, int row2, int foreground, int background,
             int frameStyle) {
  const FrameCharacters frame = FrameFor(frameStyle);
  FillRegion(column1, row1, column2, row2, foreground, background, ' ');
  FillRegion(column1 + 1, row1, column2 - 1, row1, foreground, background, frame.horizontal);
  FillRegion(column1 + 1, row2, column2 - 1, row2, foreground, background, frame.horizontal);
  FillRegion(column1, row1 + 1, column1, row2 - 1, foreground, background, frame.vertical);
  FillRegion(column2, row1 + 1, column2, row2 - 1, foreground, background, frame.vertical);
  FillRegion(column1, row1, column1, row1, foreground, background, frame.topLeft);
  FillRegion(column2, row1, column2, row1, foreground, background, frame.topRight);
  FillRegion(column1, row2, column1, row2, foreground, background, frame.bottomLeft);
  FillRegion(column2, row2, column2, row2, foreground, background, frame.bottomRight);
}

void GrowBox(int column1, int row1, int column2, int row2, int foreground, int background,
             int frameStyle) {
  const int halfWidth = (column2 - column1) / 2;
  const int halfHeight = (row2 - row1) / 2;
  const int centreColumn = column1 + halfWidth;
  const int centreRow = row1 + halfHeight;
  const int steps = std::max(halfWidth, halfHeight);
  for (int step = 1; step < steps; ++step) {
    const int dx = halfWidth * step / steps;
    const int dy = halfHeight * step / steps;
    DrawBox(centreColumn - dx, centreRow - dy, centreColumn + dx, centreRow + dy, foreground,
            background, frameStyle);
    platform::Delay(GrowStepPauseMs);
  }
  DrawBox(column1, row1, column2, row2, foreground, background, frameStyle);
}

void SaveScreen(int slot) {
  if (auto* saved = SlotAt(slot)) *saved = platform::Screen();
}

void RestoreScreen(int slot) {
  if (auto* saved = SlotAt(slot); saved != nullptr && saved->has_value()) {
    platform::Screen() = **saved;
  }
}

void RestoreScreenPart(int slot, int column1, int row1, int column2, int row2, int column,
                       int row) {
  if (auto* saved = SlotAt(slot); saved != nullptr && saved->has_value()) {
    CopyRectangle(**saved, column1, row1, column2, row2, column, row);
  }
}

void DisposeScreen(int slot) {
  if (auto* saved = SlotAt(slot)) saved->reset();
}

bool ScreenSlotInUse(int slot) {
  auto* saved = SlotAt(slot);
  return saved != nullptr && saved->has_value();
}

void CursorOn() {
  platform::Screen().cursorShape = platform::CursorShape::Underline;
}
void CursorOff() {
  platform::Screen().cursorShape = platform::CursorShape::Hidden;
}

void MessageBox(int column, int row, int foreground, int background, int frameStyle,
                std::string_view text) {
  const int column2 = column + static_cast<int>(text.size()) + 1;
  const int row2 = row + 2;
  const platform::ScreenModel under = platform::Screen();
  DrawBox(column, row, column2, row2, foreground, background, frameStyle);
  WriteAt(column + 1, row + 1, foreground, background, text);
  platform::ReadKey();
  CopyRectangle(under, column, row, column2, row2, column, row);
}

void CenteredMessageBox(int row, int foreground, int background, int frameStyle,
                        std::string_view text) {
  const int boxWidth = static_cast<int>(text.size()) + 2;
  MessageBox((platform::ScreenColumns - boxWidth) / 2 + 1, row, foreground, background, frameStyle,
             text);
}

void ResetScreenSlotsForTesting() {
  for (auto& slot : Slots()) slot.reset();
}

}  // namespace vostrika::screenkit
