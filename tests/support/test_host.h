// The test host: a virtual clock, scripted keys and mouse, no terminal (the screen
// model is the evidence), and a fresh temporary directory as the current directory.
// Every system record starts as it does before the program starts.
#pragma once

#include <filesystem>
#include <string>

#include "platform/scripted_input.h"
#include "platform/virtual_clock.h"

namespace vostrika::testing {

class TestHost {
 public:
  TestHost();
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  platform::VirtualClock clock;
  platform::ScriptedInput input;

  const std::filesystem::path& Directory() const { return directory_; }
  // Milliseconds of virtual time since the host was made.
  std::int64_t ElapsedMs() const;

  // The screen model's text: one row, or `length` cells from (column, row).
  static std::string Row(int row);
  static std::string Text(int column, int row, int length);
  static std::uint8_t AttributeAt(int column, int row);

 private:
  std::filesystem::path previousDirectory_;
  std::filesystem::path directory_;
};

// Writes a file under the host's directory (or any path), creating folders on the way.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);

// The folder of real dump files beside the project, or empty when it is absent.
std::filesystem::path FixturesDirectory();

}  // namespace vostrika::testing
