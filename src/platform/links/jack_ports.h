// The MIDI ports of a running JACK server (also PipeWire's JACK), and the quiet way this
// program opens its clients: libjack reports its failures on stderr, in the middle of the
// full-screen display, so those reports are dropped and the links give their own.
#pragma once

#include <jack/jack.h>

#include <optional>
#include <string>
#include <vector>

namespace vostrika::platform {

struct JackMidiPort {
  std::string name;       // "client:port"
  bool readable = false;  // a JACK output: the program can receive from it
  bool writable = false;  // a JACK input: the program can send to it
};

// A client of the running server, never starting one; nullptr when none runs, with
// libjack's status in `status`.
jack_client_t* OpenJackClient(const char* name, jack_status_t& status);

// Every MIDI port of the running server, or nothing when no server runs.
std::optional<std::vector<JackMidiPort>> JackMidiPorts();

}  // namespace vostrika::platform
