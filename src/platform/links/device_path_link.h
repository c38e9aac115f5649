// A MIDI link through a file system path carrying raw MIDI bytes: a character device
// (a serial MIDI adapter; an ALSA raw MIDI node goes to the raw MIDI link instead), a
// pseudo-terminal (a test peer), or a FIFO. A terminal is put in raw mode, so every
// byte value passes unchanged, and its settings are put back at the end.
//
// A FIFO carries one direction only: the bytes sent go into it (for a reader that
// captures them) and nothing comes in; reading it would hand the program its own
// output back. It is opened for writing alone, so a FIFO that no program reads is
// refused at the open, and a reader that goes away later leaves the link not
// connected (the write fails with EPIPE; no SIGPIPE ends the program).
//
// Input is read only as far as the interface has room; the rest waits in the kernel's
// buffer, where a peer's writes are held back once it is full.
//
// A peer that closes its end or a device that goes away leaves the link not
// connected: sends are refused, nothing blocks.
#pragma once

#include <termios.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "platform/links/descriptor_wait.h"
#include "platform/links/midi_link.h"

namespace vostrika::platform {

class DevicePathLink final : public MidiLink {
 public:
  // The link, or nullptr with the path and the system's reason in `error`.
  static std::unique_ptr<DevicePathLink> Open(const std::string& path, std::string& error);
  ~DevicePathLink() override;
  DevicePathLink(const DevicePathLink&) = delete;
  DevicePathLink& operator=(const DevicePathLink&) = delete;

  bool Send(std::uint8_t byte) override;
  std::optional<Instant> LastSendTime() override { return lastSendTime_; }
  void Receive(std::vector<std::uint8_t>& bytes, std::size_t most) override;
  // A terminal's input queue is flushed; another device is read empty.
  void DiscardInput() override;
  // Polls the descriptor until input, a hang-up, the deadline or Interrupt.
  void WaitForInput(Instant deadline) override;
  // The hang-up of a peer is seen by the next wait, receive or send; the interface asks
  // at every byte it sends, so this costs no system call.
  bool Connected() override { return connected_.load(); }
  void Interrupt() override;

 private:
  DevicePathLink(int descriptor, bool carriesInput, std::optional<termios> savedTerminal);
  void Lost() { connected_.store(false); }

  int descriptor_;
  // Interrupt makes it readable, to end a poll in progress.
  WakeDescriptor wake_;
  bool carriesInput_;
  std::optional<termios> savedTerminal_;
  std::atomic<bool> connected_{true};
  DepartureTimes departures_;
  Instant lastSendTime_{0};
};

}  // namespace vostrika::platform
