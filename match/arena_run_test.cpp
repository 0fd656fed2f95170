/*
 * Checks how the arena command line is built and how one arena run trades files with the arena
 * program, using a fake hub whose command processor calls a lambda. The fixture's arena_writes
 * installs that lambda. When the run happens, it records the message file's contents and the
 * number of clears so far, then writes the given score and message files. Every run call plays
 * match 3 of 10 with three robots, so the hub writes "3 10" as the message.
 */
#include "match/arena_run.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/fake_hub.h"

namespace gearfray {
namespace {

// Printed alone when the command processor cannot start; after that, no file is read back.
constexpr char kMatchSetFailure[] = "Could not run arena.exe or fast.exe\n";

// Each name comes with its own trailing blank and is placed after "arena", or after "fast" when
// the flag is set, so the line ends with the last name's blank.
TEST(ArenaCommandLine, ProgramWordThenEveryNameWithOneBlank) {
  std::vector<std::string> three = {"ALPHA ", "BETA ", "GAMMA "};
  EXPECT_EQ(arena_command_line(false, three), "arena ALPHA BETA GAMMA ");
  EXPECT_EQ(arena_command_line(true, std::vector<std::string>{"ALPHA ", "BETA "}), "fast ALPHA BETA ");
  EXPECT_EQ(arena_command_line(true, std::vector<std::string>{"ABCDEFGH "}), "fast ABCDEFGH ");
}

// The word loses one trailing blank, is quoted when it holds characters such as ';', '>' or a
// blank, and always gets one blank back, as "TANK" shows.
TEST(ArenaCommandLine, NamesThatAreNotPlainWordsAreQuoted) {
  EXPECT_EQ(command_line_word("a;>Q "), "'a;>Q' ");
  EXPECT_EQ(command_line_word("a b "), "'a b' ");
  // Only the picked name's own blank is taken off: a name may end in one.
  EXPECT_EQ(command_line_word("a  "), "'a ' ");
  EXPECT_EQ(command_line_word("TANK"), "TANK ");
}

class ArenaRunTest : public ::testing::Test {
 protected:
  // Plays the arena: remembers "message.dat" as the run found it, then
  // leaves the given files behind.
  void arena_writes(std::optional<std::string> scores, std::optional<std::string> message) {
    // Captured by copy, so each loop case keeps its own files; a new call replaces the earlier
    // lambda.
    fake.commands.on_command = [this, scores, message](const std::string&) {
      message_seen = dir.get(kMessageFile);
      clears_seen = fake.console.cleared_screens().size();
      if (scores) dir.put(kScoreFile, *scores);
      if (message) dir.put(kMessageFile, *message);
      return kCommandRan;
    };
  }

  // Static, with the hub passed in, so that tests can also run it on a local FakeHub.
  static ArenaRunResult run(FakeHub& hub, std::vector<std::int16_t>& totals, bool clear = false) {
    return arena_run(hub.console, hub.commands, hub.folder, "fast A B C ", 3, 10, totals, clear,
                     kMatchSetFailure);
  }

  FakeHub fake;
  ScratchDirectory dir;
  std::optional<std::string> message_seen;
  std::size_t clears_seen = 0;
};

// Worked numbers: totals {1,2,3} plus "5 -2 7 99" give {6,0,10}, and the fourth score has no slot.
// The longer old message is replaced whole, so nothing of it is left after "3 10".
TEST_F(ArenaRunTest, TellsNumberAndTotalThenAddsScoresAndReadsTheFlag) {
  dir.put(kMessageFile, "old contents that are longer");
  arena_writes("5 -2 7 99", "0\n");
  std::vector<std::int16_t> totals = {1, 2, 3};
  ArenaRunResult result = run(fake, totals);
  EXPECT_EQ(fake.commands.lines, std::vector<std::string>{"fast A B C "});
  EXPECT_EQ(message_seen, "3 10");
  EXPECT_TRUE(result.ran);
  EXPECT_EQ(result.stop, 0);
  EXPECT_EQ(totals, (std::vector<std::int16_t>{6, 0, 10}));
  EXPECT_EQ(fake.console.output(), "");
  EXPECT_TRUE(fake.console.cleared_screens().empty());
}

// The complaint about the refused message file comes first, then the clear; clears_seen of 1 shows
// the clear came before the arena ran.
TEST_F(ArenaRunTest, ClearsTheScreenAfterTellingTheNumbersWhenAsked) {
  fake.folder.refuse_write.insert(kMessageFile);
  arena_writes("1 1 1", "0");
  std::vector<std::int16_t> totals = {0, 0, 0};
  run(fake, totals, true);
  EXPECT_EQ(clears_seen, 1u);
  ASSERT_EQ(fake.console.cleared_screens().size(), 1u);
  // The complaint about "message.dat" was made before the clear.
  EXPECT_EQ(fake.console.cleared_screens()[0].substr(0, 21), "Error opening message");
}

// Leading blanks are skipped and only the first number counts. Text or nothing gives 0, and values
// out of range are clamped to the int16 bounds. With nullopt the hub's own "3 10" stays, so the
// flag is 3.
TEST_F(ArenaRunTest, StopFlagIsTheFirstNumberOfTheMessageFile) {
  struct Case {
    std::optional<std::string> message;  // nullopt: the arena leaves it as written
    std::int16_t stop;
  } cases[] = {{"0", 0},         {"1", 1},          {"  -1 0", -1}, {"", 0},
               {"go on", 0},     {"0 7", 0},        {"65536", 32767},
               {"-99999", -32768}, {std::nullopt, 3}};
  for (const auto& c : cases) {
    arena_writes("0 0 0", c.message);
    std::vector<std::int16_t> totals = {0, 0, 0};
    EXPECT_EQ(run(fake, totals).stop, c.stop) << c.message.value_or("(unchanged)");
  }
}

// Reading stops at the first non-number or after one score per robot. Each score is clamped before
// it is added, then the sum is clamped: -32768 plus 99999 (taken as 32767) gives -1.
TEST_F(ArenaRunTest, ScoresAddUpSaturatingAndMissingNumbersAddNothing) {
  struct Case {
    const char* scores;
    std::vector<std::int16_t> before, after;
  } cases[] = {
      {"4 5 6 7 8", {0, 0, 0}, {4, 5, 6}},
      {"4", {10, 20, 30}, {14, 20, 30}},
      {"4 x 6", {10, 20, 30}, {14, 20, 30}},
      {"", {10, 20, 30}, {10, 20, 30}},
      {"1000 -1000 1", {32000, -32000, 32767}, {32767, -32768, 32767}},
      {"99999 -99999 123456789012", {-32768, 0, 0}, {-1, -32768, 32767}},
      {"\n 1\t2\n3", {0, 0, 0}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    arena_writes(c.scores, "0");
    std::vector<std::int16_t> totals = c.before;
    run(fake, totals);
    EXPECT_EQ(totals, c.after) << '"' << c.scores << '"';
  }
}

// These files stand ready, but unchanged totals and a stop of 0 show that neither was read back.
TEST_F(ArenaRunTest, CommandProcessorThatCannotStartReadsNothingBack) {
  dir.put(kScoreFile, "5 5 5");
  dir.put(kMessageFile, "1");
  fake.commands.on_command = [](const std::string&) { return kCommandNotStarted; };
  std::vector<std::int16_t> totals = {1, 2, 3};
  ArenaRunResult result = run(fake, totals);
  EXPECT_FALSE(result.ran);
  EXPECT_EQ(result.stop, 0);
  EXPECT_EQ(totals, (std::vector<std::int16_t>{1, 2, 3}));
  EXPECT_EQ(fake.console.output(), kMatchSetFailure);
  // The numbers were still told before the attempt.
  EXPECT_EQ(dir.get(kMessageFile), "3 10");
}

// Each failure prints its own line, the command still runs, and whatever could be read still
// counts.
TEST_F(ArenaRunTest, EachExchangeFileFailureIsToldAndTheRunGoesOn) {
  {
    SCOPED_TRACE("message.dat cannot be created");
    fake.folder.refuse_write.insert(kMessageFile);
    arena_writes("1 2 3", "1");
    std::vector<std::int16_t> totals = {0, 0, 0};
    ArenaRunResult result = run(fake, totals);
    EXPECT_EQ(fake.console.output(), "Error opening message\n");
    EXPECT_EQ(fake.commands.lines.size(), 1u);
    EXPECT_EQ(totals, (std::vector<std::int16_t>{1, 2, 3}));
    EXPECT_EQ(result.stop, 1);
  }
  {
    SCOPED_TRACE("score.dat missing");
    FakeHub local;
    ScratchDirectory fresh;
    local.commands.on_command = [&](const std::string&) {
      fresh.put(kMessageFile, "1");
      return kCommandRan;
    };
    std::vector<std::int16_t> totals = {4, 5, 6};
    ArenaRunResult result = run(local, totals);
    EXPECT_EQ(local.console.output(), "Error getting scores\n");
    EXPECT_EQ(totals, (std::vector<std::int16_t>{4, 5, 6}));
    EXPECT_TRUE(result.ran);
    EXPECT_EQ(result.stop, 1);
  }
  {
    // A message that cannot be read back gives the complaint and a stop of 0, while the scores
    // still add.
    SCOPED_TRACE("message.dat cannot be read back");
    FakeHub local;
    ScratchDirectory fresh;
    local.folder.refuse_read.insert("MESSAGE.DAT");
    local.commands.on_command = [&](const std::string&) {
      fresh.put(kScoreFile, "7 8 9");
      fresh.put(kMessageFile, "1");
      return kCommandRan;
    };
    std::vector<std::int16_t> totals = {0, 0, 0};
    ArenaRunResult result = run(local, totals);
    EXPECT_EQ(local.console.output(), "Error opening message\n");
    EXPECT_EQ(totals, (std::vector<std::int16_t>{7, 8, 9}));
    EXPECT_EQ(result.stop, 0);
  }
}

// Before the run, every letter-case twin of the score file is removed. When removal is refused the
// file is emptied instead, so a killed arena leaves an empty file that adds nothing and brings no
// complaint. When the file can neither be removed nor emptied, fresh scores are not added and the
// complaint is printed.
TEST_F(ArenaRunTest, AScoreFileLeftByAnEarlierRunIsNeverThisRunsResult) {
  struct Case {
    const char* what;
    bool removable, writable;          // what the folder allows the hub
    std::optional<std::string> fresh;  // what the arena writes, if anything
    std::vector<std::int16_t> after;
    std::string told;
    std::optional<std::string> left;   // "score.dat" after the run
  } cases[] = {
      {"killed before writing", true, true, std::nullopt, {1, 2, 3}, "Error getting scores\n",
       std::nullopt},
      {"wrote fresh scores", true, true, "10 20 30", {11, 22, 33}, "", "10 20 30"},
      {"cannot remove, killed", false, true, std::nullopt, {1, 2, 3}, "", ""},
      {"cannot remove, wrote fresh", false, true, "10 20 30", {11, 22, 33}, "", "10 20 30"},
      {"cannot remove nor empty", false, false, "10 20 30", {1, 2, 3}, "Error getting scores\n",
       "10 20 30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHub local;
    ScratchDirectory fresh_dir;
    fresh_dir.put("SCORE.DAT", "50 50 50");  // left by an earlier game
    fresh_dir.put(kScoreFile, "60 60 60");
    if (!c.removable) local.folder.refuse_remove.insert(kScoreFile);
    if (!c.writable) local.folder.refuse_write.insert(kScoreFile);
    std::optional<std::string> seen;
    local.commands.on_command = [&](const std::string&) {
      if (c.writable) seen = fresh_dir.get(kScoreFile);
      if (c.fresh) fresh_dir.put(kScoreFile, *c.fresh);
      fresh_dir.put(kMessageFile, "0");
      return kCommandRan;
    };
    std::vector<std::int16_t> totals = {1, 2, 3};
    ArenaRunResult result = run(local, totals);
    EXPECT_TRUE(result.ran);
    EXPECT_EQ(result.stop, 0);
    EXPECT_EQ(totals, c.after);
    EXPECT_EQ(local.console.output(), c.told);
    EXPECT_EQ(fresh_dir.get(kScoreFile), c.left);
    // The arena starts without the old scores standing there.
    if (c.removable) {
      EXPECT_FALSE(seen);
    }
    if (c.removable) {
      EXPECT_FALSE(fresh_dir.get("SCORE.DAT"));
    }
    if (!c.removable && c.writable) {
      EXPECT_EQ(seen, "");
    }
  }
}

// The arena writes only SCORE.DAT in upper case and leaves the message alone, yet {2,3,4} is
// added.
TEST_F(ArenaRunTest, ExchangeFilesAreFoundWhateverTheirLetterCase) {
  fake.commands.on_command = [this](const std::string&) {
    dir.put("SCORE.DAT", "2 3 4");
    return kCommandRan;
  };
  std::vector<std::int16_t> totals = {0, 0, 0};
  EXPECT_EQ(run(fake, totals).stop, 3);  // message.dat as written: "3 10"
  EXPECT_EQ(totals, (std::vector<std::int16_t>{2, 3, 4}));
}

}  // namespace
}  // namespace gearfray
