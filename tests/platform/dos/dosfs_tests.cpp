/*
 * Tests DOS-style file access on a case-sensitive file system: finding paths whatever their case,
 * matching masks, listing, replacing, erasing and reading. The DosFs fixture creates a few files
 * in the TestHost's directory, which is the current one, so the tests use relative paths. Most of
 * them ask in capitals for a file stored in small letters. Failures are compared by the system's
 * reason text, and after a failed replacement the directory is listed to show that no temporary
 * file stayed behind.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dosfs.h"
#include "platform/dos/file_replacement.h"
#include "platform/dos/program_end.h"
#include "support/hostile_files.h"
#include "support/test_host.h"
#include "support/write_protection.h"

namespace vostrika::platform::dosfs {
namespace {

namespace fs = std::filesystem;
using testing::TestHost;
using testing::WriteFile;

// Changes ASCII letters alone, whatever the locale; other bytes of a path pass through as they
// are.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return text;
}

std::string Contents(const fs::path& path) {
  return testing::ReadFile(path);
}

using testing::NamesIn;

// `host` is built before SetUp runs, so the relative paths below land in its directory. The three
// spellings of alpha.txt must be separate files, which needs a file system that tells case apart.
class DosFs : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile("VOSTRIKA.PRM", "settings");
    WriteFile("dumps/dmp0000.mex", "dump");
    WriteFile("ALPHA.TXT", "1");
    WriteFile("Alpha.txt", "2");
    WriteFile("alpha.txt", "3");
  }
  TestHost host;
};

TEST_F(DosFs, ResolvesEachComponentExactlyFirstThenIgnoringCase) {
  // The fixture's own path is put in capitals too, so that the lookup must also correct the
  // directories above it.
  const std::string absolute = host.Directory().string();
  struct Case {
    std::string path;
    std::optional<std::string> expected;
  };
  // The result keeps the path's form and corrects just the spelling: "." and ".." stay, while a
  // doubled separator becomes one. Capitals come before small letters in byte order, so
  // "aLpHa.TxT", which has no exact match, gives "ALPHA.TXT" out of the three candidates.
  const Case cases[] = {
      {"vostrika.prm", "VOSTRIKA.PRM"},
      {"DUMPS/", "dumps/"},
      {"DUMPS", "dumps"},
      {"Dumps/DMP0000.MEX", "dumps/dmp0000.mex"},
      {"dumps//dmp0000.mex", "dumps/dmp0000.mex"},
      {"./DUMPS/../VOSTRIKA.prm", "./dumps/../VOSTRIKA.PRM"},
      {"aLpHa.TxT", "ALPHA.TXT"},  // several differ only in case: the first in byte order
      {"alpha.txt", "alpha.txt"},  // an exact match wins
      {"Alpha.txt", "Alpha.txt"},
      {"", ""},
      {Upper(absolute) + "/DUMPS/DMP0000.MEX", absolute + "/dumps/dmp0000.mex"},
      {"DUMPS/MISSING.MEX", std::nullopt},
      {"NOWHERE/DMP0000.MEX", std::nullopt},
      {"VOSTRIKA.PRM/", std::nullopt},  // a file is no directory
      {"VOSTRIKA.PRM/X", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Resolve(c.path), c.expected);
  }
}

TEST_F(DosFs, ResolvesPathsLongerThanDosEverAllowed) {
  std::string actual;
  // Ten levels of 12 characters and twenty of 13 make a path of 380.
  for (int level = 0; level < 30; ++level) actual += "level-" + std::to_string(level) + "-dir/";
  WriteFile(actual + "deep.mex", "deep");
  ASSERT_GT(actual.size(), 300u);
  EXPECT_EQ(Resolve(Upper(actual) + "DEEP.MEX"), actual + "deep.mex");
  EXPECT_EQ(Search(Upper(actual) + "*.MEX"), SearchOutcome::Found);
}

TEST_F(DosFs, CreatesUnderTheGivenNameInTheResolvedDirectory) {
  struct Case {
    std::string path;
    std::optional<std::string> expected;
  };
  // The directory must exist, but the last component need not. If it matches an existing file in
  // another case, that file's spelling is used, so no second file differing only in case appears.
  // A path that ends in a separator names no file and fails.
  const Case cases[] = {
      {"DUMPS/NEW.MEX", "dumps/NEW.MEX"},
      {"DUMPS/DMP0000.MEX", "dumps/dmp0000.mex"},  // an existing file is the one replaced
      {"NEW.MEX", "NEW.MEX"},
      {"NOWHERE/NEW.MEX", std::nullopt},
      {"DUMPS/", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ResolveForCreate(c.path), c.expected);
  }
}

TEST(DosMask, FollowsDosRulesIgnoringCase) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  };
  // Name and extension are matched separately. A '?' at the end of a part may stand for nothing,
  // so "A?.MEX" takes "A.MEX"; in "?B.MEX" it uses up the B of "B.MEX", and nothing is left for
  // the mask's own B. The mask "*." asks for an empty extension, while "*.*" accepts one.
  const Case cases[] = {
      {"dump.mex", "*.MEX", true},
      {"DUMP.MEX", "*.mex", true},
      {"dump.syx", "*.MEX", false},
      {"readme", "*.*", true},
      {"readme", "*.MEX", false},
      {"readme", "*.", true},
      {"dump.mex", "*.", false},
      {"a.b.mex", "*.MEX", true},
      {"A.MEX", "A?.MEX", true},
      {"AB.MEX", "A?.MEX", true},
      {"ABC.MEX", "A?.MEX", false},
      {"AB.MEX", "?B.MEX", true},
      {"B.MEX", "?B.MEX", false},
      {"dump.me", "*.ME?", true},
      {"DMP0001.MEX", "DMP*.MEX", true},
      {"XDMP.MEX", "DMP*.MEX", false},
      {"DMP0001.MEX", "DMP*X.MEX", true},  // what follows '*' in a part is ignored
      {".hidden", "*.*", true},
      {"dmp0000.mex", "DMP0000.MEX", true},
      {"dmp0000.mex", "DMP0000.MEXX", false},
      {"anything", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " against " + c.mask);
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches);
  }
}

TEST(DosMask, SplitsNamesAtTheirLastDot) {
  struct Case {
    const char* fileName;
    const char* name;
    const char* extension;
  };
  // A dot at the very start does not begin an extension, and a dot at the end gives an empty one,
  // so "ends." splits just like a name without a dot.
  const Case cases[] = {
      {"DMP0000.MEX", "DMP0000", "MEX"}, {"a.b.c", "a.b", "c"},
      {"readme", "readme", ""},          {"ends.", "ends", ""},
      {".profile", ".profile", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    const NameParts parts = SplitName(c.fileName);
    EXPECT_EQ(parts.name, c.name);
    EXPECT_EQ(parts.extension, c.extension);
  }
}

TEST_F(DosFs, SearchKeepsAMissingPathApartFromNoMatch) {
  WriteFile("only-hidden/.one.mex", "x");
  fs::create_directories("only-directory/sub.mex");
  fs::create_directories("empty");
  struct Case {
    const char* pathWithMask;
    SearchOutcome outcome;
  };
  // PathNotFound means that the part before the mask is missing or is not a directory; NoneFound
  // means that the directory was there but nothing in it matched.
  const Case cases[] = {
      {"dumps/*.MEX", SearchOutcome::Found},
      {"DUMPS/*.mex", SearchOutcome::Found},
      {"DUMPS/DMP0000.MEX", SearchOutcome::Found},
      {"*.PRM", SearchOutcome::Found},
      {"only-hidden/*.MEX", SearchOutcome::Found},     // hidden entries count
      {"only-directory/*.MEX", SearchOutcome::Found},  // and directories
      {"dumps/*.SYX", SearchOutcome::NoneFound},
      {"empty/*.*", SearchOutcome::NoneFound},
      {"dumps/", SearchOutcome::NoneFound},  // a directory name alone is no file
      {"nowhere/*.MEX", SearchOutcome::PathNotFound},
      {"VOSTRIKA.PRM/*.*", SearchOutcome::PathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pathWithMask);
    EXPECT_EQ(Search(c.pathWithMask), c.outcome);
  }
}

TEST_F(DosFs, ListsEntriesWithTheirAttributes) {
  WriteFile("listed/a.mex", "abc");
  WriteFile("listed/.hidden", "");
  fs::create_directories("listed/sub");
  ASSERT_EQ(mkfifo("listed/pipe", 0600), 0);
  // A link's target is relative to the link's own directory, so this one reaches listed/a.mex and
  // is listed with that file's size, 3. The broken one has no target to describe and counts as a
  // system entry, as the pipe does.
  fs::create_symlink("a.mex", "listed/link");
  fs::create_symlink("nothing-here", "listed/broken");

  struct Expected {
    std::string name;
    bool directory, hidden, system;
    std::uint64_t size;
  };
  // In byte order, which is also the order ListDirectory must return.
  const std::vector<Expected> expected = {
      {".hidden", false, true, false, 0}, {"a.mex", false, false, false, 3},
      {"broken", false, false, true, 0},  {"link", false, false, false, 3},
      {"pipe", false, false, true, 0},    {"sub", true, false, false, 0},
  };
  const auto entries = ListDirectory("LISTED");
  ASSERT_TRUE(entries.has_value());
  // Has to be an ASSERT: the loop indexes both lists by the same number.
  ASSERT_EQ(entries->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ((*entries)[i].name, expected[i].name);
    EXPECT_EQ((*entries)[i].directory, expected[i].directory);
    EXPECT_EQ((*entries)[i].hidden, expected[i].hidden);
    EXPECT_EQ((*entries)[i].system, expected[i].system);
    EXPECT_EQ((*entries)[i].size, expected[i].size);
  }
  EXPECT_FALSE(ListDirectory("nowhere").has_value());
}

TEST_F(DosFs, CurrentDirectoryIsAbsoluteWithATrailingSeparator) {
  EXPECT_EQ(CurrentDirectory(), host.Directory().string() + "/");
}

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST_F(DosFs, ReplaceWritesEveryPieceAndKeepsThePermissions) {
  // A mode unlike the usual default for new files, so that a replacement which did not carry over
  // the old permissions would show.
  ASSERT_EQ(chmod("dumps/dmp0000.mex", 0640), 0);
  const auto first = Bytes("F0 first ");
  const auto second = Bytes("second F7");
  // The spans merely view the two vectors, which therefore have to be named variables that outlive
  // the call.
  const std::span<const std::uint8_t> pieces[] = {first, second};
  std::string error;
  ASSERT_TRUE(ReplaceFile("DUMPS/DMP0000.MEX", pieces, &error)) << error;
  EXPECT_EQ(Contents("dumps/dmp0000.mex"), "F0 first second F7");
  EXPECT_EQ(fs::status("dumps/dmp0000.mex").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(ReplaceFile("DUMPS/NEW.MEX", pieces, &error)) << error;
  // The existing file kept its small letters, the new one has the name as given, and no temporary
  // file is left.
  EXPECT_EQ(NamesIn("dumps"), (std::vector<std::string>{"NEW.MEX", "dmp0000.mex"}));
}

TEST_F(DosFs, FailedReplaceLeavesTheTargetAndNoTemporaryFile) {
  // A directory already holds the target's name, so there is no file to replace.
  fs::create_directories("dumps/TAKEN.MEX");
  const auto bytes = Bytes("new content");
  const std::span<const std::uint8_t> pieces[] = {bytes};
  struct Case {
    const char* path;
    const char* reason;
  };
  const Case cases[] = {
      {"DUMPS/TAKEN.MEX", "Is a directory"},
      {"NOWHERE/NEW.MEX", "No such file or directory"},
      {"DUMPS/", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(ReplaceFile(c.path, pieces, &error));
    EXPECT_EQ(error, c.reason);
  }
  EXPECT_TRUE(fs::is_directory("dumps/TAKEN.MEX"));
  EXPECT_EQ(NamesIn("dumps"), (std::vector<std::string>{"TAKEN.MEX", "dmp0000.mex"}));
}

TEST_F(DosFs, ReplaceCutShortByTheFileSizeLimitLeavesTheOldFile) {
  // A child whose file size limit stops the write halfway, as a full disk would.
  const std::vector<std::uint8_t> bytes(4096, 0xF0);
  const std::span<const std::uint8_t> pieces[] = {bytes, bytes};
  // The limit applies to a whole process, and an ordinary user cannot raise a lowered hard limit
  // again, so a child takes it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal kills the process; when it is ignored, the write fails with an error
    // that ReplaceFile can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // The first 4096 bytes fit, but the full 8192 do not, so the failure comes partway through.
    const rlimit limit{5000, 5000};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    const bool replaced = ReplaceFile("dumps/dmp0000.mex", pieces, &error);
    // The result travels in the exit status, because a failed expectation in the child would not
    // reach the parent. _exit skips destructors and exit handlers, so the child does not tear down
    // its copy of the fixture.
    _exit(!replaced && error == "File too large" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // False if a signal killed the child, in which case there would be no exit status to read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write was not reported as failed";
  EXPECT_EQ(Contents("dumps/dmp0000.mex"), "dump");
  EXPECT_EQ(NamesIn("dumps"), (std::vector<std::string>{"dmp0000.mex"}));
}

TEST_F(DosFs, NothingIsReplacedOrErasedInAWriteProtectedDirectory) {
  WriteFile("locked/OLD.MEX", "old");
  const auto bytes = Bytes("new");
  const std::span<const std::uint8_t> pieces[] = {bytes};
  {
    // The block ends this object's life before the directory's contents are checked below.
    testing::WriteProtectedDirectory locked("locked");
    if (!locked.Active()) GTEST_SKIP() << "no way to write-protect a directory here";
    // One file that exists and one that does not: overwriting and creating must both fail.
    for (const char* path : {"LOCKED/OLD.MEX", "LOCKED/NEW.MEX"}) {
      SCOPED_TRACE(path);
      std::string error;
      EXPECT_FALSE(ReplaceFile(path, pieces, &error));
      EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_FALSE(Erase("LOCKED/OLD.MEX", &error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(Contents("locked/OLD.MEX"), "old");
  EXPECT_EQ(NamesIn("locked"), (std::vector<std::string>{"OLD.MEX"}));
}

TEST_F(DosFs, AFileTheUserMayNotWriteIsNotReplaced) {
  WriteFile("RO.MEX", "old");
  ASSERT_EQ(chmod("RO.MEX", 0444), 0);
  // Permission bits do not hold root back, so the refusal could not be seen.
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  const auto bytes = Bytes("new");
  const std::span<const std::uint8_t> pieces[] = {bytes};
  std::string error;
  // The directory itself is writable, and renaming a new file over the old one needs no more than
  // that. The refusal therefore has to come from looking at the file's own permissions.
  EXPECT_FALSE(ReplaceFile("ro.mex", pieces, &error));
  EXPECT_EQ(error, "Permission denied");
  EXPECT_EQ(Contents("RO.MEX"), "old");
}

TEST_F(DosFs, EraseFindsTheFileIgnoringCaseAndGivesTheReasonWhenItCannot) {
  std::string error;
  EXPECT_TRUE(Erase("DUMPS/DMP0000.MEX", &error)) << error;
  EXPECT_FALSE(fs::exists("dumps/dmp0000.mex"));

  struct Case {
    const char* path;
    const char* reason;
  };
  // The first path is the one just erased, so the same call now fails.
  const Case cases[] = {
      {"DUMPS/DMP0000.MEX", "No such file or directory"},
      {"DUMPS", "Is a directory"},
      {"", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_FALSE(Erase(c.path, &error));
    EXPECT_EQ(error, c.reason);
  }
  EXPECT_TRUE(fs::is_directory("dumps"));
}

TEST_F(DosFs, ReadFileReadsBlocksFromAnyPosition) {
  WriteFile("dumps/long.mex", "0123456789");
  ReadFile file;
  ASSERT_TRUE(file.Open("DUMPS/LONG.MEX")) << file.LastError();
  std::uint8_t block[4] = {};
  EXPECT_EQ(file.BlockRead(block), 4u);
  EXPECT_EQ(std::string(block, block + 4), "0123");
  // Position 8 of 10 leaves two bytes, fewer than the block holds. The next read returns 0, which
  // marks the end and is not an error.
  ASSERT_TRUE(file.Seek(8));
  EXPECT_EQ(file.BlockRead(block), 2u);  // short only at the end of the file
  EXPECT_EQ(std::string(block, block + 2), "89");
  EXPECT_EQ(file.BlockRead(block), 0u);
  file.Close();
  EXPECT_FALSE(file.IsOpen());

  // The same object is used again after Close, and once more after a failed Open.
  EXPECT_FALSE(file.Open("DUMPS/MISSING.MEX"));
  EXPECT_EQ(file.LastError(), "No such file or directory");
  EXPECT_FALSE(file.Open("DUMPS"));
  EXPECT_EQ(file.LastError(), "Is a directory");
}

TEST_F(DosFs, ReadWholeFileReadsUpToItsLimitAndNoFurther) {
  WriteFile("ten.txt", "0123456789");
  struct Case {
    std::size_t limit;
    std::optional<std::string> expected;
    std::string reason;
  };
  // The limit is inclusive: ten bytes pass at 10 and fail at 9. A file that is too long gives no
  // bytes at all, not its first part.
  const Case cases[] = {
      {10, "0123456789", ""},
      {11, "0123456789", ""},
      {9, std::nullopt, "longer than 9 bytes"},
      {0, std::nullopt, "longer than 0 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    // New for each case, so that a successful read is also seen to leave it empty.
    std::string error;
    const std::optional<std::vector<std::uint8_t>> bytes =
        ReadWholeFile("TEN.TXT", c.limit, &error);
    EXPECT_EQ(bytes, c.expected ? std::optional(Bytes(*c.expected)) : std::nullopt);
    EXPECT_EQ(error, c.reason);
  }
  std::string error;
  EXPECT_FALSE(ReadWholeFile("missing", TextFileLimit, &error).has_value());
  EXPECT_EQ(error, "No such file or directory");
}

// Runs once for each entry of HostileFiles(). An entry with an empty `reason` is a regular file
// that opens normally but exceeds TextFileLimit; the others must be refused with their reason by
// both readers.
class ReadingWhatIsNoFile : public ::testing::TestWithParam<testing::HostileFile> {
 protected:
  TestHost host;
};

// Neither reader blocks or reads on: what is no regular file is not even opened, and a
// file longer than the limit is refused after one byte past it.
TEST_P(ReadingWhatIsNoFile, IsRefusedWithItsReason) {
  const testing::HostileFile& hostile = GetParam();
  hostile.make("vostrika.drq");
  ReadFile file;
  const bool regular = hostile.reason.empty();
  EXPECT_EQ(file.Open("VOSTRIKA.DRQ"), regular);
  if (!regular) {
    EXPECT_EQ(file.LastError(), hostile.reason);
  }
  std::string error;
  EXPECT_FALSE(ReadWholeFile("VOSTRIKA.DRQ", TextFileLimit, &error).has_value());
  EXPECT_EQ(error, regular ? "longer than 1 MB" : hostile.reason);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadingWhatIsNoFile, ::testing::ValuesIn(testing::HostileFiles()),
                         testing::HostileFileName);

TEST_F(DosFs, ATerminationSignalEndsAReadBetweenBlocks) {
  ReadFile file;
  ASSERT_TRUE(file.Open("VOSTRIKA.PRM"));
  // Raised after Open, so that the next BlockRead is the one to notice it.
  RaiseTerminationForTesting(SIGTERM);
  std::uint8_t block[4] = {};
  try {
    file.BlockRead(block);
    ADD_FAILURE() << "the read went on";
  } catch (const HaltRequest& halt) {
    // 128 plus the signal number, the shell's convention: 143 for SIGTERM, which is 15.
    EXPECT_EQ(halt.exitCode, 128 + SIGTERM);
  }
}

}  // namespace
}  // namespace vostrika::platform::dosfs
