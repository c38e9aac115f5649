#include "platform/terminal/screen_model.h"

namespace vostrika::platform {

std::string ScreenModel::RowText(int row) const {
  return TextAt(1, row, ScreenColumns);
}

std::string ScreenModel::TextAt(int column, int row, int length) const {
  std::string text;
  for (int c = column; c < column + length && c <= ScreenColumns; ++c) {
    text.push_back(static_cast<char>(At(c, row).character));
  }
  return text;
}

ScreenModel& Screen() {
  static ScreenModel screen;
  return screen;
}

}  // namespace vostrika::platform
