#include "platform/links/raw_midi_ports.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <memory>

#include "platform/links/alsa_quiet.h"

namespace vostrika::platform {

namespace {

struct CloseControl {
  void operator()(snd_ctl_t* control) const { snd_ctl_close(control); }
};
struct FreeInfo {
  void operator()(snd_rawmidi_info_t* info) const { snd_rawmidi_info_free(info); }
};
using Control = std::unique_ptr<snd_ctl_t, CloseControl>;
using Info = std::unique_ptr<snd_rawmidi_info_t, FreeInfo>;

// Fills `info` for one subdevice of one direction; false when that does not exist.
bool Describe(snd_ctl_t* control, snd_rawmidi_info_t* info, int device, int subdevice,
              snd_rawmidi_stream_t stream) {
  snd_rawmidi_info_set_device(info, static_cast<unsigned>(device));
  snd_rawmidi_info_set_subdevice(info, static_cast<unsigned>(subdevice));
  snd_rawmidi_info_set_stream(info, stream);
  return snd_ctl_rawmidi_info(control, info) == 0;
}

int SubdeviceCount(snd_ctl_t* control, snd_rawmidi_info_t* info, int device,
                   snd_rawmidi_stream_t stream) {
  if (!Describe(control, info, device, 0, stream)) return 0;
  return static_cast<int>(snd_rawmidi_info_get_subdevices_count(info));
}

void AddPortsOfDevice(snd_ctl_t* control, snd_rawmidi_info_t* info, int card, int device,
                      std::vector<RawMidiPort>& ports) {
  const int inputs = SubdeviceCount(control, info, device, SND_RAWMIDI_STREAM_INPUT);
  const int outputs = SubdeviceCount(control, info, device, SND_RAWMIDI_STREAM_OUTPUT);
  const int count = std::max(inputs, outputs);
  const auto streamOf = [inputs](int subdevice) {
    return subdevice < inputs ? SND_RAWMIDI_STREAM_INPUT : SND_RAWMIDI_STREAM_OUTPUT;
  };
  if (count == 0 || !Describe(control, info, device, 0, streamOf(0))) return;
  const std::string deviceName = snd_rawmidi_info_get_name(info);
  if (count > 1 && std::string(snd_rawmidi_info_get_subdevice_name(info)).empty()) {
    ports.push_back({card, device, AnySubdevice, inputs > 0, outputs > 0,
                     deviceName + " (" + std::to_string(count) + " subdevices)"});
    return;
  }
  for (int subdevice = 0; subdevice < count; ++subdevice) {
    RawMidiPort port{card, device, subdevice, subdevice < inputs, subdevice < outputs, deviceName};
    if (Describe(control, info, device, subdevice, streamOf(subdevice))) {
      const std::string own = snd_rawmidi_info_get_subdevice_name(info);
      if (!own.empty()) port.name = own;
    }
    ports.push_back(std::move(port));
  }
}

}  // namespace

std::string RawMidiPortArgument(const RawMidiPort& port) {
  std::string portArgument = "hw:";
  portArgument.append(std::to_string(port.card)).append(",").append(std::to_string(port.device));
  if (port.subdevice != AnySubdevice)
    portArgument.append(",").append(std::to_string(port.subdevice));
  return portArgument;
}

std::vector<RawMidiPort> RawMidiPorts() {
  SilenceAlsaLibrary();
  std::vector<RawMidiPort> ports;
  snd_rawmidi_info_t* rawInfo = nullptr;
  if (snd_rawmidi_info_malloc(&rawInfo) < 0) return ports;
  const Info info(rawInfo);
  int card = -1;
  while (snd_card_next(&card) == 0 && card >= 0) {
    snd_ctl_t* rawControl = nullptr;
    const std::string name = "hw:" + std::to_string(card);
    if (snd_ctl_open(&rawControl, name.c_str(), 0) < 0) continue;
    const Control control(rawControl);
    int device = -1;
    while (snd_ctl_rawmidi_next_device(control.get(), &device) == 0 && device >= 0) {
      AddPortsOfDevice(control.get(), info.get(), card, device, ports);
    }
  }
  return ports;
}

std::optional<RawMidiPort> FirstRawMidiPort() {
  std::vector<RawMidiPort> ports = RawMidiPorts();
  if (ports.empty()) return std::nullopt;
  return ports.front();
}

}  // namespace vostrika::platform
