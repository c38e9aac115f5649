// A MIDI link through the ALSA sequencer (--port=seq:TARGET, see sequencer_ports.h):
// the program's own ports "vostrika:in" and "vostrika:out", connected at start-up to
// every port the target names (its outputs to our input, our output to its inputs).
//
// Output goes through RtMidi. Input is read with alsa-lib on the program's own client
// instead: RtMidi's client keeps the kernel's default input pool, which a burst of a
// few kilobytes of exclusive overruns (the events are lost, and RtMidi reports it on
// stderr, in the middle of the display); this client's pool and buffer are enlarged.
//
// The sequencer carries whole messages: the bytes the interface sends are assembled
// into messages, and a long system-exclusive message goes in events of at most 256
// bytes, as the sequencer's own MIDI devices carry it. Incoming events are appended
// byte by byte in the order they came.
//
// The link is connected while at least one of its start-up connections remains: once
// the other program ends (or every connection is undone) a receive gets nothing more
// and sends are refused.
#pragma once

#include <alsa/asoundlib.h>
#include <poll.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/descriptor_wait.h"
#include "platform/midi_link.h"
#include "platform/midi_message_assembler.h"

class RtMidiOut;

namespace vostrika::platform {

inline constexpr std::size_t SequencerSysexPieceBytes = 256;
// Events the kernel holds for the program before it reads them: about 50 KB of
// exclusive (a cell carries 28 bytes of an event's data).
inline constexpr int SequencerInputPoolEvents = 2000;
inline constexpr std::size_t SequencerInputBufferBytes = 256 * 1024;

class SequencerLink final : public MidiLink {
 public:
  // The link, or nullptr with the port and the reason in `error`.
  static std::unique_ptr<SequencerLink> Open(std::string_view portArgument, std::string& error);
  ~SequencerLink() override;
  SequencerLink(const SequencerLink&) = delete;
  SequencerLink& operator=(const SequencerLink&) = delete;

  bool Send(std::uint8_t byte) override;
  void Receive(std::vector<std::uint8_t>& bytes) override;
  // Waits for the next event; also looks whether the connections still stand.
  void WaitForInput(Instant deadline) override;
  bool Connected() override { return connected_.load(); }
  void Interrupt() override { wake_.Wake(); }

  // Times the kernel had to drop input because the program read too late.
  std::size_t InputOverruns() const { return inputOverruns_.load(); }
  // Errors RtMidi reported on the way out (a message it could not send).
  std::size_t OutputErrors() const { return outputErrors_.load(); }

 private:
  struct Connection {
    snd_seq_addr_t sender;
    snd_seq_addr_t destination;
  };

  explicit SequencerLink(snd_seq_t* client);
  // The work of Open once the client is there; false with `error` set.
  bool Start(std::string_view portArgument, std::string_view target, std::string& error);
  bool MakeInputPort();
  bool MakeOutput(std::string& reason);
  void Subscribe(const Connection& connection, std::string& reason);
  void CheckConnections();
  void Append(const snd_seq_event_t& event, std::vector<std::uint8_t>& bytes);
  void Emit(std::span<const std::uint8_t> message);
  void NoteOutputError(const std::string& text);

  // The program's own client: it looks up the ports, makes the connections and reads
  // the input.
  snd_seq_t* client_;
  int inputPort_ = -1;
  snd_midi_event_t* decoder_ = nullptr;
  std::vector<pollfd> inputPolls_;
  std::unique_ptr<RtMidiOut> output_;
  std::string outputClientName_;
  std::vector<Connection> connections_;
  MidiMessageAssembler assembler_;

  WakeDescriptor wake_;
  std::atomic<bool> connected_{true};
  std::atomic<std::size_t> inputOverruns_{0};
  std::atomic<std::size_t> outputErrors_{0};
  Instant nextCheck_{0};
  std::mutex errorMutex_;
  std::string outputError_;  // the last one RtMidi reported, through its error callback
};

}  // namespace vostrika::platform
