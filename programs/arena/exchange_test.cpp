/*
 * Tests of the arena's exchange files, run in a scratch directory that the calls without a folder
 * read from and write to. They cover how the match number is parsed, a missing message file, and
 * scores replacing a longer earlier file. They also check refusals: a directory, a FIFO or a
 * symbolic link in a file's place, and a score file that cannot be written whole and is removed.
 */
#include "programs/arena/exchange.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>

#include "programs/arena/test_support.h"

namespace gearfray::arena {
namespace {

using testing_support::ScratchDirectory;

TEST(MatchNumber, ReadAsTwoDecimalNumbers) {
  struct Case {
    const char* text;
    std::optional<MatchNumber> expected;
  };
  // Leading blanks and line ends are skipped, and anything after the second number is ignored.
  for (const Case& c : {Case{"3 10", MatchNumber{3, 10}}, Case{"  3\n\t10 junk", MatchNumber{3, 10}},
                        Case{"-2 +5", MatchNumber{-2, 5}},
                        Case{"99999999999 1", MatchNumber{2147483647, 1}},
                        Case{"3", std::nullopt}, Case{"", std::nullopt}, Case{"x 1", std::nullopt},
                        Case{"3 x", std::nullopt}, Case{"- 3 4", std::nullopt}}) {
    std::optional<MatchNumber> got = parse_match_number(c.text);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(got->number, c.expected->number) << c.text;
      EXPECT_EQ(got->total, c.expected->total) << c.text;
    }
  }
}

TEST(MatchNumber, AMissingFileIsNoError) {
  ScratchDirectory dir;
  EXPECT_FALSE(read_match_number().has_value());
  dir.put("message.dat", "4 7");
  ASSERT_TRUE(read_match_number().has_value());
  EXPECT_EQ(read_match_number()->number, 4);
}

TEST(ExchangeFiles, ScoresAndTheStopFlag) {
  ScratchDirectory dir;
  // The earlier text is longer than the new scores, and none of its tail may remain.
  dir.put("score.dat", "left over from an earlier run, and longer\n");
  ASSERT_TRUE(write_scores({3, 0, -1}));
  EXPECT_EQ(dir.get("score.dat"), "3 0 -1\n");
  ASSERT_TRUE(write_stop_flag(false));
  EXPECT_EQ(dir.get("message.dat"), "0\n");
  ASSERT_TRUE(write_stop_flag(true));
  EXPECT_EQ(dir.get("message.dat"), "1\n");
  // No scores still give a line end.
  EXPECT_EQ(score_text({}), "\n");
}

TEST(ExchangeFiles, AFileThatCannotBeWrittenIsReported) {
  ScratchDirectory dir;
  // A directory named score.dat cannot be written over.
  mkdir("score.dat", 0755);
  EXPECT_FALSE(write_scores({1}));
}

// A FIFO would hold the arena at its open for good; a link would have the
// scores replace whatever it points to.
TEST(ExchangeFiles, OnlyOrdinaryFilesAreReadOrWritten) {
  ScratchDirectory dir;
  ASSERT_EQ(mkfifo("score.dat", 0644), 0);
  ASSERT_EQ(mkfifo("message.dat", 0644), 0);
  EXPECT_FALSE(write_scores({1, 2}));
  EXPECT_FALSE(read_match_number().has_value());
  EXPECT_FALSE(write_stop_flag(false));
  std::filesystem::remove("score.dat");
  std::filesystem::remove("message.dat");
  dir.put("victim", "precious\n");
  std::filesystem::create_symlink("victim", "score.dat");
  std::filesystem::create_symlink("/dev/zero", "message.dat");
  EXPECT_FALSE(write_scores({1, 2}));
  // /dev/zero never ends, so a read that followed the link would go on until memory ran out.
  EXPECT_FALSE(read_match_number().has_value());  // not read until memory runs out
  EXPECT_EQ(dir.get("victim"), "precious\n");
}

TEST(ExchangeFiles, ScoresThatCannotBeWrittenWholeLeaveNoScoreFile) {
  ScratchDirectory dir;
  dir.put("score.dat", "an earlier run's scores\n");
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // With SIGXFSZ ignored, passing the size limit makes the write fail instead of ending the test
  // program.
  auto handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit full = saved;
  // "100 200\n" is 8 bytes, so only part of it fits under a limit of 3.
  full.rlim_cur = 3;  // as on a disk that is full after 3 bytes
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  const bool written = write_scores({100, 200});
  // The limit and handler are put back before the checks, so the rest of the run can write files
  // of any size.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, handler);
  EXPECT_FALSE(written);
  // The earlier run's file is gone too, not left in place of the new scores.
  EXPECT_FALSE(std::filesystem::exists("score.dat"));
}

}  // namespace
}  // namespace gearfray::arena
