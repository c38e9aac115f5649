/*
 * Builds the table of things a reader must refuse or cut short, each with the function that makes
 * it and the reason expected. The link kinds reuse the plain makers: MakeLink first makes the
 * target beside the link, then points the link to it.
 */
#include "support/hostile_files.h"

#include <sys/stat.h>

#include <array>
#include <fstream>
#include <stdexcept>

namespace vostrika::testing {

namespace {

namespace fs = std::filesystem;

// What a link points to: beside the link, under a name of its own.
fs::path TargetBeside(const fs::path& path) {
  return path.parent_path() / ("target-of-" + path.filename().string());
}

void MakeDirectory(const fs::path& path) {
  fs::create_directory(path);
}
void MakeFifo(const fs::path& path) {
  if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
}
// A sparse file: a gigabyte of zeros that takes no room on the disk.
void MakeLongFile(const fs::path& path) {
  // Creates the file empty and closes it at once; resize_file needs a file that exists.
  std::ofstream{path};
  fs::resize_file(path, HostileFileBytes);
}
void MakeDeviceLink(const fs::path& path) {
  fs::create_symlink("/dev/zero", path);
}
// The maker is a template argument, so each instance is a plain function that fits
// HostileFile::make.
template <void (*MakeTarget)(const fs::path&)>
void MakeLink(const fs::path& path) {
  MakeTarget(TargetBeside(path));
  // A relative target is looked up from the link's own directory, so the bare name is enough.
  fs::create_symlink(TargetBeside(path).filename(), path);
}

const std::array Files = {
    HostileFile{"Directory", MakeDirectory, "Is a directory"},
    HostileFile{"Fifo", MakeFifo, "it is a FIFO, not a file"},
    HostileFile{"LinkToDevice", MakeDeviceLink, "it is a device, not a file"},
    HostileFile{"LongFile", MakeLongFile, ""},
    HostileFile{"LinkToDirectory", MakeLink<MakeDirectory>, "Is a directory"},
    HostileFile{"LinkToFifo", MakeLink<MakeFifo>, "it is a FIFO, not a file"},
    HostileFile{"LinkToLongFile", MakeLink<MakeLongFile>, ""},
};

}  // namespace

std::span<const HostileFile> HostileFiles() {
  return Files;
}

std::string HostileFileName(const ::testing::TestParamInfo<HostileFile>& info) {
  return info.param.name;
}

void PrintTo(const HostileFile& file, std::ostream* out) {
  *out << file.name;
}

}  // namespace vostrika::testing
