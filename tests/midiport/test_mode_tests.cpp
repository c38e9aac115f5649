/*
 * Covers what SendMidiByte does while TestMode is set: it writes the byte to the screen as hex and
 * leaves the port alone. Bytes from F0 to F7 go to row 22, and F7 waits for Enter; other bytes
 * appear at the cursor. The tests set TestMode directly, without StartMidiPort.
 */
#include <gtest/gtest.h>

#include "midiport/port_state.h"
#include "midiport/send_midi_byte.h"
#include "platform/terminal/console.h"
#include "platform/terminal/input.h"
#include "platform/terminal/screen_model.h"
#include "port_test_support.h"
#include "settings/settings.h"
#include "support/test_host.h"

namespace vostrika::midiport {
namespace {

using platform::Milliseconds;
using testing::TestHost;

TEST(TestMode, AMessageShowsAsHexFromRow22AndItsEndWaitsForEnter) {
  TestHost host;
  RecordingBus bus(host.bus, host.clock);
  TestMode = true;
  settings::Settings.BlockDelay = 40;
  platform::ClearScreen();
  platform::GotoXY(30, 5);
  // Key times are points on the clock, so the pauses of the first three bytes fall within the 500
  // ms.
  host.input.Text("ok", Milliseconds(400)).Key(platform::keys::Enter, Milliseconds(500));

  // The kinds are mixed on purpose: in test mode each of these is shown alike.
  const struct {
    std::uint8_t kind;
    std::uint8_t value;
  } message[] = {{send_kind::MidiData, 0xF0},
                 {send_kind::PortCommand, 0x43},
                 {3, 0x10},
                 {send_kind::MidiData, 0xF7}};
  for (const auto& byte : message) EXPECT_EQ(SendMidiByte(byte.kind, byte.value), 0);

  // Four bytes of four columns fill 1 to 16, and the typed "ok" is echoed in 17 and 18.
  EXPECT_EQ(host.Text(1, 22, 18), "$F0 $43 $10 $F7 ok");
  EXPECT_EQ(host.Text(19, 22, 62), std::string(62, ' '));
  for (int column = 1; column <= 18; ++column) {
    EXPECT_EQ(host.AttributeAt(column, 22),
              platform::Attribute(platform::NormalForeground, platform::NormalBackground));
  }
  EXPECT_EQ(host.Row(5), std::string(80, ' ')) << "nothing written where the cursor was";
  EXPECT_EQ(platform::Screen().cursorColumn, 1);
  EXPECT_EQ(platform::Screen().cursorRow, 23);
  EXPECT_TRUE(host.input.Exhausted());
  // Enter at 500 ms, then the block delay and the 1 ms pause.
  EXPECT_EQ(host.ElapsedMs(), 500 + 40 + 1);
  EXPECT_TRUE(bus.log.empty()) << "the port is not touched";
}

TEST(TestMode, BytesOutsideAMessageFollowTheCursorAndWrap) {
  TestHost host;
  TestMode = true;
  platform::ClearScreen();
  // The bytes take columns 73 to 76 and 77 to 80, so the third starts at column 1 of the next row.
  platform::GotoXY(73, 3);
  SendMidiByte(send_kind::MidiData, 0x90);
  SendMidiByte(send_kind::MidiData, 0x3C);
  SendMidiByte(send_kind::MidiData, 0x7F);
  EXPECT_EQ(host.Text(73, 3, 8), "$90 $3C ");
  EXPECT_EQ(host.Text(1, 4, 4), "$7F ");
  EXPECT_EQ(host.ElapsedMs(), 3);
}

}  // namespace
}  // namespace vostrika::midiport
