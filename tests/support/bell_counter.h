// Counts the terminal bells the program rings: stands in for the host's terminal while
// it lives, passing everything else on.
#pragma once

#include "platform/terminal/renderer.h"

namespace vostrika::testing {

class BellCounter final : public platform::TerminalAdapter {
 public:
  BellCounter() : inner_(platform::CurrentTerminal()) { platform::InstallTerminal(*this); }
  ~BellCounter() override { platform::InstallTerminal(inner_); }
  BellCounter(const BellCounter&) = delete;
  BellCounter& operator=(const BellCounter&) = delete;

  platform::TerminalSize Size() override { return inner_.Size(); }
  void WriteCell(int column, int row, platform::Cell cell) override {
    inner_.WriteCell(column, row, cell);
  }
  void SetCursor(int column, int row, platform::CursorShape shape) override {
    inner_.SetCursor(column, row, shape);
  }
  void ShowTooSmall(platform::TerminalSize size) override { inner_.ShowTooSmall(size); }
  void Flush() override { inner_.Flush(); }
  void RingBell() override { ++bells; }

  int bells = 0;

 private:
  platform::TerminalAdapter& inner_;
};

}  // namespace vostrika::testing
