// A MIDI link through an ALSA raw MIDI port (hw:C,D[,S]): the bytes as they are on the
// wire, both ways. Opened non-blocking; input is read through the port's poll
// descriptors on the interrupt thread.
//
// Some ports have no flow control and a small buffer (a virtual raw MIDI device holds
// 4096 bytes), so the input buffer is enlarged and the link reads whatever has come at
// every chance. A port that fails (a USB interface pulled) leaves the link not
// connected: sends are refused and nothing more comes in.
#pragma once

#include <alsa/asoundlib.h>
#include <poll.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/descriptor_wait.h"
#include "platform/midi_link.h"

namespace vostrika::platform {

inline constexpr std::size_t RawMidiInputBufferBytes = 256 * 1024;
inline constexpr std::size_t RawMidiOutputBufferBytes = 64 * 1024;

// "hw:" followed by a card (number or ALSA name), a device and optionally a subdevice.
bool WellFormedRawMidiArgument(std::string_view portArgument);

class RawMidiLink final : public MidiLink {
 public:
  // The link, or nullptr with the port and the system's reason in `error`.
  static std::unique_ptr<RawMidiLink> Open(std::string_view portArgument, std::string& error);
  ~RawMidiLink() override;
  RawMidiLink(const RawMidiLink&) = delete;
  RawMidiLink& operator=(const RawMidiLink&) = delete;

  bool Send(std::uint8_t byte) override;
  void Receive(std::vector<std::uint8_t>& bytes) override;
  void WaitForInput(Instant deadline) override;
  bool Connected() override { return connected_.load(); }
  void Interrupt() override;

 private:
  RawMidiLink(snd_rawmidi_t* input, snd_rawmidi_t* output);
  // Reads everything waiting into `bytes`; marks the link lost when the port fails.
  void ReadAvailable(std::vector<std::uint8_t>& bytes);
  void Lost() { connected_.store(false); }

  snd_rawmidi_t* input_;   // nullptr for a port without input
  snd_rawmidi_t* output_;  // nullptr for a port without output
  WakeDescriptor wake_;
  std::vector<pollfd> inputPolls_;
  // What the read that starts the input brought, until the first Receive.
  std::vector<std::uint8_t> firstInput_;
  std::atomic<bool> connected_{true};
};

}  // namespace vostrika::platform
