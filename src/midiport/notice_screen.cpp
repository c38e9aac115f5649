#include "midiport/notice_screen.h"

#include "screenkit/fast_write.h"

namespace vostrika::midiport {

namespace {
constexpr int TitleForeground = 15;
constexpr int TitleBackground = 8;
constexpr int LineForeground = 15;
constexpr int LineBackground = 0;
}  // namespace

void WriteNoticeScreen() {
  screenkit::WriteCentered(NoticeTitleRow, TitleForeground, TitleBackground, NoticeTitle);
  for (const NoticeLine& line : NoticeLines) {
    screenkit::WriteAt(NoticeColumn, line.row, LineForeground, LineBackground, line.text);
  }
}

}  // namespace vostrika::midiport
