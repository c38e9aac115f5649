// A link in front of another through which everything passes: what a test derives
// from to watch or meddle with one side of the traffic and leave the rest alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/links/midi_link.h"

namespace vostrika::testing {

class ForwardingLink : public platform::MidiLink {
 public:
  explicit ForwardingLink(platform::MidiLink& inner) : inner_(inner) {}

  bool Send(std::uint8_t byte) override { return inner_.Send(byte); }
  std::optional<platform::Instant> LastSendTime() override { return inner_.LastSendTime(); }
  void Receive(std::vector<std::uint8_t>& bytes, std::size_t most) override {
    inner_.Receive(bytes, most);
  }
  void DiscardInput() override { inner_.DiscardInput(); }
  std::uint64_t InputLosses() override { return inner_.InputLosses(); }
  void WaitForInput(platform::Instant deadline) override { inner_.WaitForInput(deadline); }
  platform::Instant NextInputTime() override { return inner_.NextInputTime(); }
  bool Connected() override { return inner_.Connected(); }
  void Interrupt() override { inner_.Interrupt(); }

 protected:
  platform::MidiLink& Inner() { return inner_; }

 private:
  platform::MidiLink& inner_;
};

}  // namespace vostrika::testing
