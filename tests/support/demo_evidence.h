// What the demo instrument shows a test: the bytes it heard, and its bank as the voice
// messages it would send.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/instrument/demo_instrument.h"

namespace vostrika::testing {

inline std::vector<std::uint8_t> HeardBytes(const platform::DemoInstrument& demo) {
  std::vector<std::uint8_t> bytes;
  for (const auto& heard : demo.Heard()) bytes.push_back(heard.value);
  return bytes;
}

inline std::vector<std::uint8_t> BankMessages(const platform::DemoInstrument& demo) {
  std::vector<std::uint8_t> bank;
  const auto voices = demo.Voices();
  for (int voice = 0; voice < platform::DemoVoiceCount; ++voice) {
    const std::vector<std::uint8_t> message =
        platform::DemoVoiceMessage(voice, voices[static_cast<std::size_t>(voice)]);
    bank.insert(bank.end(), message.begin(), message.end());
  }
  return bank;
}

}  // namespace vostrika::testing
