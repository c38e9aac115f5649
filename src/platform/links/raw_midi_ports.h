// The ALSA raw MIDI ports of the machine, in the order of cards, devices and subdevices:
// what --list-ports shows and where a run without --port finds its port. A device whose
// subdevices have no names of their own (a virtual device) is one entry: any free
// subdevice of it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vostrika::platform {

inline constexpr int AnySubdevice = -1;

struct RawMidiPort {
  int card = 0;
  int device = 0;
  int subdevice = AnySubdevice;
  bool input = false;   // the program can receive from it
  bool output = false;  // the program can send to it
  std::string name;
};

// "hw:C,D,S" (or "hw:C,D" for any subdevice), as --port= takes it.
std::string RawMidiPortArgument(const RawMidiPort& port);

// Empty when there is no sound card or none with MIDI.
std::vector<RawMidiPort> RawMidiPorts();

// The port a run without --port uses: the first one, if any.
std::optional<RawMidiPort> FirstRawMidiPort();

}  // namespace vostrika::platform
