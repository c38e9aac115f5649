// Things that stand under a file's name but are no file a reader can take whole: a
// directory, a FIFO (an open would block), a device (a read never ends), a file far
// longer than any real one, and links to each. Every reader of the program is tested
// against all of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>

namespace vostrika::testing {

struct HostileFile {
  const char* name;  // readable in a test's name
  // Makes it at `path`; what a link points to lies in `path`'s directory.
  void (*make)(const std::filesystem::path& path);
  // Why a reader refuses it; "" for a file that is only too long, whose words name
  // the limit of the reader.
  std::string reason;
};

std::span<const HostileFile> HostileFiles();

// For parameterised suites: the kind's name as the test's, and as gtest prints it.
std::string HostileFileName(const ::testing::TestParamInfo<HostileFile>& info);
void PrintTo(const HostileFile& file, std::ostream* out);

// The length of the long files: far past every limit the readers have.
inline constexpr std::uintmax_t HostileFileBytes = std::uintmax_t{1} << 30;

}  // namespace vostrika::testing
