#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/fake_platform.h"

namespace gearfray {
namespace {

TEST(TextFile, ReadsNumbersLikePercentDAndStopsAtJunk) {
  ScratchDirectory dir;
  dir.put("score.dat", "  12 -3\n+4 x 9");
  TextFile file(open_case_insensitive("score.dat", "r"));
  EXPECT_EQ(file.scan_int(), 12);
  EXPECT_EQ(file.scan_int(), -3);
  EXPECT_EQ(file.scan_int(), 4);
  EXPECT_EQ(file.scan_int(), std::nullopt);
}

TEST(TextFile, HugeNumberSaturatesAndEmptyFileHasNone) {
  ScratchDirectory dir;
  dir.put("a", "123456789012345678901234567890 5");
  dir.put("b", "");
  TextFile a(open_case_insensitive("a", "r"));
  EXPECT_EQ(a.scan_int(), INT_MAX);
  EXPECT_EQ(a.scan_int(), 5);
  TextFile b(open_case_insensitive("b", "r"));
  EXPECT_EQ(b.scan_int(), std::nullopt);
}

TEST(TextFile, ReadsLinesInPiecesOfAtMostTheCapacity) {
  ScratchDirectory dir;
  dir.put("ERROR.TXT", "abcdefg\nhi\nlast");
  TextFile file(open_case_insensitive("ERROR.TXT", "r"));
  EXPECT_EQ(file.read_piece(5), "abcde");
  EXPECT_EQ(file.read_piece(5), "fg\n");
  EXPECT_EQ(file.read_piece(5), "hi\n");
  EXPECT_EQ(file.read_piece(5), "last");
  EXPECT_EQ(file.read_piece(5), std::nullopt);
}

TEST(TextFile, FindsAnExistingFileWhateverTheCaseOfItsName) {
  ScratchDirectory dir;
  dir.put("error.txt", "listing");
  dir.put("tank.rbc", "source");
  std::FILE* listing = open_case_insensitive("ERROR.TXT", "r");
  ASSERT_NE(listing, nullptr);
  TextFile file(listing);
  EXPECT_EQ(file.read_piece(255), "listing");

  // Writing under another case writes that same file.
  {
    TextFile out(open_case_insensitive("TANK.RBC", "w"), TextFile::Use::kReplace);
    out.write("new");
  }
  EXPECT_EQ(dir.get("tank.rbc"), "new");
  EXPECT_EQ(dir.get("TANK.RBC"), std::nullopt);

  // A new file is made with the name as written.
  {
    TextFile out(open_case_insensitive("NEW.DAT", "w"), TextFile::Use::kReplace);
    out.print("%d %d", 1, 2);
  }
  EXPECT_EQ(dir.get("NEW.DAT"), "1 2");
  EXPECT_EQ(open_case_insensitive("missing.txt", "r"), nullptr);
  // No file's name holds a NUL byte, so none is found by cutting there.
  EXPECT_EQ(open_case_insensitive(std::string("error.txt\0.RBC", 14), "r"), nullptr);
  EXPECT_EQ(open_case_insensitive(std::string("x\0y", 3), "w"), nullptr);
  EXPECT_EQ(dir.get("x"), std::nullopt);
}

TEST(TextFile, AnExactNameWinsOverOtherCases) {
  ScratchDirectory dir;
  dir.put("Report.dat", "other");
  dir.put("report.dat", "exact");
  TextFile file(open_case_insensitive("report.dat", "r"));
  EXPECT_EQ(file.read_piece(255), "exact");
}

// The name as written is tried first; what stands under it decides as the
// lookup would: a folder leaves the choice to another case, anything else
// that is no ordinary file (a FIFO, a link when writing) opens nothing.
TEST(TextFile, TheNameAsWrittenIsTakenUnlessItIsAFolder) {
  ScratchDirectory dir;
  std::filesystem::create_directory("score.dat");
  dir.put("SCORE.DAT", "twin");
  ASSERT_EQ(mkfifo("message.dat", 0600), 0);
  dir.put("MESSAGE.DAT", "twin");
  dir.put("elsewhere", "theirs");
  ASSERT_EQ(symlink("elsewhere", "stats.json"), 0);
  dir.put("STATS.JSON", "twin");
  auto read = [](const char* name) -> std::optional<std::string> {
    std::FILE* stream = open_case_insensitive(name, "r");
    if (stream == nullptr) return std::nullopt;
    return TextFile(stream).read_piece(255);
  };
  auto write = [](const char* name) {
    std::FILE* stream = open_case_insensitive(name, "w");
    if (stream == nullptr) return false;
    TextFile(stream, TextFile::Use::kReplace).write("new");
    return true;
  };
  EXPECT_EQ(read("score.dat"), "twin");
  EXPECT_EQ(read("message.dat"), std::nullopt);
  EXPECT_EQ(read("stats.json"), "theirs") << "a link to a file counts for reading";
  EXPECT_TRUE(write("score.dat"));
  EXPECT_FALSE(write("message.dat"));
  EXPECT_FALSE(write("stats.json"));
  EXPECT_EQ(dir.get("SCORE.DAT"), "new");
  EXPECT_EQ(dir.get("MESSAGE.DAT"), "twin");
  EXPECT_EQ(dir.get("STATS.JSON"), "twin");
  EXPECT_EQ(dir.get("elsewhere"), "theirs");
}

TEST(TextFile, StoredNameFindsTheFileAsItIsStored) {
  ScratchDirectory dir;
  dir.put("tank.rbc");
  dir.put("Scout.RBC");
  dir.put("LIB.RIN");
  dir.put("lib.rin");
  dir.put("aB.x");
  dir.put("Ab.x");
  struct Case {
    const char* asked;
    const char* stored;
  } cases[] = {
      {"tank.RBC", "tank.rbc"},  // the robot name agrees exactly
      {"TANK.RBC", "tank.rbc"},
      {"scout.rbc", "Scout.RBC"},
      {"LIB.RIN", "LIB.RIN"},    // an exact name wins
      {"lib.RIN", "lib.rin"},    // the closer of two other cases
      {"Lib.RIN", "lib.rin"},    // the base name counts first
      {"LIB.rin", "LIB.RIN"},
      {"ab.x", "Ab.x"},          // equally close: the first in name order
      {"AB.X", "Ab.x"},
      {"new.RBC", "new.RBC"},    // no such file: as asked
      {"", ""},
      {"sub/tank.rbc", "sub/tank.rbc"},
  };
  for (const Case& c : cases) EXPECT_EQ(stored_name(c.asked), c.stored) << c.asked;
}

// A file written anew holds exactly the new text, whatever it held
// before: from each flush on, and once closed.
TEST(TextFile, ReplacedFileHoldsOnlyTheNewTextAfterFlushAndClose) {
  ScratchDirectory dir;
  dir.put("message.dat", "12345 67890 and a long tail");
  {
    TextFile out(open_case_insensitive("message.dat", "w"), TextFile::Use::kReplace);
    out.print("%d %d", 1, 50);
  }
  EXPECT_EQ(dir.get("message.dat"), "1 50");

  dir.put("report.dat", "the standings of an earlier tournament, round after round");
  TextFile report(open_case_insensitive("report.dat", "w"), TextFile::Use::kReplace);
  report.flush();
  EXPECT_EQ(dir.get("report.dat"), "");
  report.write("\n\nTotal score after round 1:\n\n");
  report.flush();
  EXPECT_EQ(dir.get("report.dat"), "\n\nTotal score after round 1:\n\n");

  // A longer text than before simply grows the file.
  dir.put("score.dat", "1");
  {
    TextFile out(open_case_insensitive("score.dat", "w"), TextFile::Use::kReplace);
    out.write("10 20 30");
  }
  EXPECT_EQ(dir.get("score.dat"), "10 20 30");
}

// A write that fails (here a file-size limit, as a full disk would) leaves
// a replaced file as its last good flush left it: whole blocks only, never
// part of the one that failed, and nothing written after.
TEST(TextFile, AFailedFlushPutsTheFileBackAsTheLastGoodFlushLeftIt) {
  ScratchDirectory dir;
  dir.put("report.dat", "an earlier report, longer than the limit below allows");
  const std::string block1 = "\n\nTotal score after round 1:\n\n";
  const std::string block2 = "\n\nTotal score after round 2:\n\n";
  {
    FileSizeLimit limit(static_cast<long>(block1.size() + 10));
    TextFile report(open_case_insensitive("report.dat", "w"), TextFile::Use::kReplace);
    report.write(block1);
    EXPECT_TRUE(report.flush());
    report.write(block2);
    EXPECT_FALSE(report.flush());
    EXPECT_EQ(dir.get("report.dat"), block1);
    report.write("x");
    EXPECT_FALSE(report.flush());
  }
  EXPECT_EQ(dir.get("report.dat"), block1);

  // A failure found only when the file is closed.
  {
    FileSizeLimit limit(4);
    { TextFile out(open_case_insensitive("score.dat", "w"), TextFile::Use::kReplace); out.write("10 20 30"); }
  }
  EXPECT_EQ(dir.get("score.dat"), "");
}

TEST(AppendingFile, AddsWholeLinesToTheFileOfAnyCaseOrNothing) {
  ScratchDirectory dir;
  AppendingFile results("results.jsonl");
  EXPECT_TRUE(results.append("one\n"));
  dir.put("Log.TXT", "old\n");
  EXPECT_TRUE(results.append("two\n"));
  EXPECT_TRUE(AppendingFile("log.txt").append("new\n"));
  EXPECT_EQ(dir.get("results.jsonl"), "one\ntwo\n");
  EXPECT_EQ(dir.get("Log.TXT"), "old\nnew\n");
  EXPECT_FALSE(dir.get("log.txt"));
  {
    // A disk that fills in the middle of a line keeps none of it.
    FileSizeLimit limit(10);
    EXPECT_FALSE(results.append("a line too long for the disk\n"));
  }
  EXPECT_EQ(dir.get("results.jsonl"), "one\ntwo\n");
  EXPECT_TRUE(results.append("three\n"));
  EXPECT_EQ(dir.get("results.jsonl"), "one\ntwo\nthree\n");
  EXPECT_FALSE(AppendingFile("").append("x"));
  // A name cut at a NUL byte would be another file's.
  EXPECT_FALSE(AppendingFile(std::string_view("results.jsonl\0x", 15)).append("x\n"));
  // A last line cut short is not glued to the next.
  dir.put("torn.jsonl", "{\"cut");
  EXPECT_TRUE(AppendingFile("torn.jsonl").append("next\n"));
  EXPECT_EQ(dir.get("torn.jsonl"), "{\"cut\nnext\n");
  // Never through a link, nor into a FIFO.
  dir.put("elsewhere", "theirs\n");
  ASSERT_EQ(symlink("elsewhere", "linked.jsonl"), 0);
  ASSERT_EQ(mkfifo("fifo.jsonl", 0600), 0);
  EXPECT_FALSE(AppendingFile("linked.jsonl").append("x\n"));
  EXPECT_FALSE(AppendingFile("fifo.jsonl").append("x\n"));
  EXPECT_EQ(dir.get("elsewhere"), "theirs\n");
}

}  // namespace
}  // namespace gearfray
