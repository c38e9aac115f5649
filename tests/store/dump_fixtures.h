// Dumps made up in the tests, and what the screen showed while the program waited.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/screen_model.h"
#include "store/dump_buffer.h"

namespace vostrika::testing {

// `length` bytes of system-exclusive messages of 100 bytes each (F0, data, F7); the
// last byte is always F7.
inline std::string Messages(std::size_t length) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    const bool last = i % 100 == 99 || i + 1 == length;
    bytes[i] = i % 100 == 0 ? '\xF0' : last ? '\xF7' : static_cast<char>((i * 31) & 0x7F);
  }
  return bytes;
}

// The bytes into the buffer as a receive puts them there: a new segment for the
// byte after a full one.
inline void PutDump(std::string_view bytes) {
  store::ResetBuffer();
  for (const char byte : bytes) {
    if (store::DumpBuffer.ByteCount == store::SegmentSize) {
      if (!store::StartNextSegment()) throw std::length_error("dump longer than the buffer");
      store::DumpBuffer.ByteCount = 0;
    }
    store::DumpBuffer.Current()[store::DumpBuffer.ByteCount++] = static_cast<std::uint8_t>(byte);
  }
}

// The dump in chain order.
inline std::string BufferBytes() {
  std::string bytes;
  for (const auto piece : store::ChainPieces()) bytes.append(piece.begin(), piece.end());
  return bytes;
}

inline int PresentSlots() {
  int present = 0;
  for (int slot = 0; slot < store::SegmentSlots; ++slot)
    present += store::DumpBuffer.Slot(slot) ? 1 : 0;
  return present;
}

// Whether one of the screens shows `text` at (column, row) in the attribute.
inline bool Shown(const std::vector<platform::ScreenModel>& screens, int column, int row,
                  std::string_view text, std::uint8_t attribute) {
  for (const platform::ScreenModel& screen : screens) {
    if (screen.TextAt(column, row, static_cast<int>(text.size())) == text &&
        screen.At(column, row).attribute == attribute) {
      return true;
    }
  }
  return false;
}

// Whether one of the screens has `text` somewhere on the row.
inline bool RowShows(const std::vector<platform::ScreenModel>& screens, int row,
                     std::string_view text) {
  for (const platform::ScreenModel& screen : screens) {
    if (screen.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace vostrika::testing
