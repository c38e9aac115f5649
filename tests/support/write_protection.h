// A directory in which this process can neither create nor erase entries: its write
// bits off, and where the user writes regardless (root), the file system's immutable
// flag as well. Undone when the guard goes. Active() is false where neither works;
// a test then skips.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace vostrika::testing {

class WriteProtectedDirectory {
 public:
  explicit WriteProtectedDirectory(std::filesystem::path directory)
      : directory_(std::move(directory)) {
    chmod(directory_.c_str(), ReadOnlyMode);
    if (!CanCreateIn(directory_)) {
      active_ = true;
      return;
    }
    immutable_ = SetImmutable(true);
    active_ = immutable_ && !CanCreateIn(directory_);
  }
  ~WriteProtectedDirectory() {
    if (immutable_) SetImmutable(false);
    chmod(directory_.c_str(), WritableMode);
  }
  WriteProtectedDirectory(const WriteProtectedDirectory&) = delete;
  WriteProtectedDirectory& operator=(const WriteProtectedDirectory&) = delete;

  bool Active() const { return active_; }
  // Whether the write bits alone were enough (not root).
  bool ByPermissions() const { return active_ && !immutable_; }

 private:
  static constexpr mode_t ReadOnlyMode = 0555;
  static constexpr mode_t WritableMode = 0755;

  static bool CanCreateIn(const std::filesystem::path& directory) {
    const std::filesystem::path probe = directory / ".write-probe";
    const int descriptor = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) return false;
    close(descriptor);
    unlink(probe.c_str());
    return true;
  }

  bool SetImmutable(bool on) const {
    const int descriptor = open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    int flags = 0;
    bool done = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(descriptor);
    return done;
  }

  std::filesystem::path directory_;
  bool immutable_ = false;
  bool active_ = false;
};

}  // namespace vostrika::testing
