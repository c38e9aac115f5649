#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/dos/memory.h"

namespace vostrika::platform {
namespace {

TEST(LargestFreeBlock, TestsFixTheFigureAndCanMeasureAgain) {
  SetLargestFreeBlockForTesting(64999);
  EXPECT_EQ(LargestFreeBlock(), 64999u);
  SetLargestFreeBlockForTesting(std::nullopt);
  EXPECT_GT(LargestFreeBlock(), 64999u);
}

// The bytes the process maps now, as the kernel counts them against RLIMIT_AS.
std::uint64_t MappedBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

TEST(LargestFreeBlock, ALowerAddressSpaceLimitLowersTheFigure) {
  constexpr std::uint64_t HeadroomBytes = 64ull << 20;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{MappedBytes() + HeadroomBytes, RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    const std::uint64_t figure = LargestFreeBlock();
    _exit(figure <= HeadroomBytes && figure > HeadroomBytes / 2 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the figure did not follow the limit";
}

}  // namespace
}  // namespace vostrika::platform
