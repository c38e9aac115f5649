// The whole program on the test host, as a musician meets it: the demo instrument
// behind the interface through a tapped link, its request file in the current
// directory, and the menu keys that reach each command.
#pragma once

#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/instrument/demo_instrument.h"
#include "platform/terminal/input.h"
#include "shell/program.h"
#include "support/demo_evidence.h"
#include "support/fault_hooks.h"
#include "support/test_host.h"

namespace vostrika::testing {

// Entry 2 of the pick list is the demo instrument's whole bank.
inline constexpr const char* DemoBankRequestFile =
    "; the demo instrument\r\n"
    "\"All voices\" F0 7D 10 01 F7\r\n";

// Each choice starts with Esc, which leaves the menu open on File whatever was chosen
// before, so that the letters always mean the same.
namespace menu {
namespace keys = platform::keys;
inline const std::vector<int> CloseAboutBox{'x'};
inline const std::vector<int> ReceiveTheBank{keys::Escape, 'R', 'R', keys::Down, keys::Enter};
inline const std::vector<int> SendTheBuffer{keys::Escape, 'R', 'S'};
inline const std::vector<int> LoadTheFirstFile{keys::Escape, 'L', keys::Enter};
inline const std::vector<int> Quit{keys::Escape, 'Q'};
}  // namespace menu

struct ProgramMachine {
  explicit ProgramMachine(platform::DemoInstrumentSettings settings = {}) : demo(settings) {
    host.bus.SetLink(link);
    WriteFile(host.Directory() / "vostrika.drq", DemoBankRequestFile);
  }

  // Queues the keys, none before `at` (the script keeps them in order).
  void Type(platform::Instant at, const std::vector<int>& keys) {
    for (const int key : keys) host.input.Key(key, at);
  }
  void Type(platform::Instant at, std::string_view text) { host.input.Text(text, at); }

  int Run(std::vector<std::string> words = {"/NM"}) { return shell::RunProgram(std::move(words)); }

  // The bytes the instrument heard, and its bank as its voice messages.
  std::vector<std::uint8_t> Heard() const { return testing::HeardBytes(demo); }
  std::vector<std::uint8_t> Bank() const { return testing::BankMessages(demo); }
  std::vector<std::uint8_t> FileBytes(const std::string& name) const {
    const std::string content = ReadFile(host.Directory() / name);
    return {content.begin(), content.end()};
  }

  TestHost host;
  platform::DemoInstrument demo;
  TappedLink link{demo};
};

}  // namespace vostrika::testing
