#include "transfer/send_acknowledge.h"

#include "midiport/send_midi_byte.h"
#include "settings/settings.h"
#include "text/hex_text.h"
#include "text/strings.h"

namespace vostrika::transfer {

void SendAcknowledge() {
  midiport::SendEndingOpenExclusiveOnSignal([] {
    const std::string& command = settings::Settings.AckCommand;
    const int words = text::WordCount(command);
    for (int i = 1; i <= words; ++i) {
      // The Setup dialog lets only hex words through; a word that is not one (from an
      // edited parameter file) goes out as the low 8 bits of its value.
      const int value = text::HexToByte(text::ExtractWords(command, i, 1));
      midiport::SendMidiByte(midiport::send_kind::MidiData,
                             static_cast<std::uint8_t>(value & 0xFF));
    }
  });
}

}  // namespace vostrika::transfer
