// A MIDI link through an ALSA raw MIDI port (hw:C,D[,S]): the bytes as they are on the
// wire, both ways. Opened non-blocking; input is read through the port's poll
// descriptors on the interrupt thread.
//
// Some ports have no flow control and a small buffer (a virtual raw MIDI device holds
// 4096 bytes), so the input buffer is enlarged. Input is read a chunk at a time, all
// that waits up to 4096 bytes in one system call, and handed on as far as the
// interface has room; the rest waits in the kernel's buffer. What the kernel had to
// drop for a full buffer, it reports, and the link counts it as a loss.
//
// Output: Linux's raw MIDI write (6.1 at least) makes a written byte visible to the
// driver before it copies the byte into the buffer, so a driver still taking earlier
// bytes can send the slot's old content instead (seen in about one of 70,000 bytes
// written in bursts through a virtual device). The link therefore hands the kernel a
// byte only when the driver has taken every earlier one; at MIDI's pace that costs
// nothing. A port that fails (a USB interface pulled) leaves the link not
// connected: sends are refused and nothing more comes in.
#pragma once

#include <alsa/asoundlib.h>
#include <poll.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/links/descriptor_wait.h"
#include "platform/links/midi_link.h"
#include "platform/links/pending_bytes.h"

namespace vostrika::platform {

inline constexpr std::size_t RawMidiInputBufferBytes = 256 * 1024;

// "hw:" followed by a card (number or ALSA name), a device and optionally a subdevice.
bool WellFormedRawMidiArgument(std::string_view portArgument);

// "hw:C,D" for the path of an ALSA raw MIDI device node (/dev/snd/midiC1D0), nothing
// for any other path. The path is taken as it is: links are resolved by the caller.
std::optional<std::string> RawMidiArgumentOfNodePath(std::string_view path);

// The same for a path the user named, through links: nothing unless it leads to a
// character device with such a name.
std::optional<std::string> RawMidiArgumentOfDeviceNode(const std::string& path);

// The reason (a negative error code) to give for a port that could be opened neither
// both ways nor one way: alsa-lib looks at the input first, so a port without input
// fails both ways with "no such device" even when its output is busy; a direction
// that was busy is the reason the user needs.
int RawMidiOpenFailure(int bothWays, int outputOnly, int inputOnly);

class RawMidiLink final : public MidiLink {
 public:
  // The link, or nullptr with the port and the system's reason in `error`; the
  // refusal names the port `shownName` when one is given (the device node named).
  static std::unique_ptr<RawMidiLink> Open(std::string_view portArgument, std::string& error,
                                           std::string_view shownName = {});
  ~RawMidiLink() override;
  RawMidiLink(const RawMidiLink&) = delete;
  RawMidiLink& operator=(const RawMidiLink&) = delete;

  bool Send(std::uint8_t byte) override;
  std::optional<Instant> LastSendTime() override { return lastSendTime_; }
  void Receive(std::vector<std::uint8_t>& bytes, std::size_t most) override;
  // Empties the kernel's input buffer.
  void DiscardInput() override;
  // Overruns of the kernel's input buffer.
  std::uint64_t InputLosses() override { return inputLosses_.load(); }
  void WaitForInput(Instant deadline) override;
  bool Connected() override { return connected_.load(); }
  void Interrupt() override;

 private:
  RawMidiLink(snd_rawmidi_t* input, snd_rawmidi_t* output, std::size_t outputBufferBytes);
  // Whether the driver has taken every byte written so far; marks the link lost when
  // the port fails.
  bool OutputTaken();
  // Reads what waits in the kernel, up to a chunk, into readAhead_ once that is empty;
  // false when nothing waits. Marks the link lost when the port fails.
  bool ReadChunk();
  // Adds the bytes the kernel has dropped since it was last asked.
  void CountOverruns();
  void Lost() { connected_.store(false); }

  snd_rawmidi_t* input_;   // nullptr for a port without input
  snd_rawmidi_t* output_;  // nullptr for a port without output
  std::size_t outputBufferBytes_;
  WakeDescriptor wake_;
  // The wake descriptor, then the input's descriptors: one list for every wait.
  std::vector<pollfd> polls_;
  // What the last read brought, as far as Receive has not handed it on.
  PendingBytes readAhead_;
  std::atomic<bool> connected_{true};
  std::atomic<std::uint64_t> inputLosses_{0};
  DepartureTimes departures_;
  Instant lastSendTime_{0};
};

}  // namespace vostrika::platform
