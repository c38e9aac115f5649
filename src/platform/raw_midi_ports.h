// The ALSA raw MIDI ports of the machine, one entry for each subdevice, in the order of
// cards, devices and subdevices: what --list-ports shows and where a run without
// --port finds its port.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vostrika::platform {

struct RawMidiPort {
  int card = 0;
  int device = 0;
  int subdevice = 0;
  bool input = false;   // the program can receive from it
  bool output = false;  // the program can send to it
  std::string name;
};

// "hw:C,D,S", as --port= takes it.
std::string RawMidiPortSpec(const RawMidiPort& port);

// Empty when there is no sound card or none with MIDI.
std::vector<RawMidiPort> RawMidiPorts();

// The port a run without --port uses: the first one, if any.
std::optional<RawMidiPort> FirstRawMidiPort();

}  // namespace vostrika::platform
