#include "platform/dos/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/dos/dosfs.h"
#include "platform/dos/dosfs_detail.h"

namespace vostrika::platform::dosfs {

namespace {

constexpr mode_t NewFileMode = 0666;  // the umask takes off what the user wants off

bool WriteAll(int descriptor, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// A new, empty file beside the target, under a short hidden name so that it neither
// passes the length limit of a name nor shows in a file list.
int CreateTemporary(const std::string& directory, std::string& temporaryPath) {
  static std::atomic<unsigned> counter{0};
  for (;;) {
    temporaryPath = directory + ".vostrika-" + std::to_string(getpid()) + "-" +
                    std::to_string(counter.fetch_add(1)) + ".tmp";
    const int descriptor =
        open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
}

void SyncDirectory(const std::string& directory) {
  const int descriptor = open(SystemPath(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

}  // namespace

bool ReplaceFile(std::string_view path, std::span<const std::span<const std::uint8_t>> pieces,
                 std::string* error) {
  const std::optional<std::string> target = ResolveForCreate(path);
  if (!target) {
    SetError(error, ENOENT);
    return false;
  }
  const std::string directory(SplitDirectory(*target).first);

  // The replaced file keeps its permissions; one the user may not write stays as it is.
  struct stat existing {};
  const bool targetExists = stat(target->c_str(), &existing) == 0;
  if (targetExists) {
    if (S_ISDIR(existing.st_mode)) {
      SetError(error, EISDIR);
      return false;
    }
    if (faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0) {
      SetError(error, errno);
      return false;
    }
  }

  std::string temporaryPath;
  const int descriptor = CreateTemporary(directory, temporaryPath);
  if (descriptor < 0) {
    SetError(error, errno);
    return false;
  }
  bool written = true;
  for (const auto piece : pieces) {
    if (!WriteAll(descriptor, piece)) {
      written = false;
      break;
    }
  }
  if (written && targetExists) written = fchmod(descriptor, existing.st_mode & 07777) == 0;
  if (written) written = fsync(descriptor) == 0;
  int failure = written ? 0 : errno;
  if (close(descriptor) != 0 && failure == 0) failure = errno;
  if (failure == 0 && rename(temporaryPath.c_str(), target->c_str()) != 0) failure = errno;
  if (failure != 0) {
    unlink(temporaryPath.c_str());
    SetError(error, failure);
    return false;
  }
  SyncDirectory(directory);
  return true;
}

}  // namespace vostrika::platform::dosfs
