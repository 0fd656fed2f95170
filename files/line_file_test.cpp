#include "files/line_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/ordinary_file.h"
#include "files/test_folder.h"
#include "tests/support/scratch.h"

namespace gearfray::files {
namespace {

struct Read {
  std::vector<std::string> lines;
  LineReader::Got last;
  bool unterminated = false;
  unsigned long long whole_end = 0;
};

Read read_lines(const char* name, std::size_t max_line = 100, unsigned long long max_file = 1000) {
  LineReader reader(open_for_reading(name), max_line, max_file);
  Read read;
  std::string line;
  while ((read.last = reader.next(line)) == LineReader::Got::kLine) {
    read.lines.push_back(line);
    read.unterminated = reader.unterminated();
  }
  read.whole_end = reader.whole_lines_end();
  return read;
}

TEST(LineReader, LinesAsWrittenATornLastLineToldAndEveryLimitKept) {
  TestFolder folder;
  using Got = LineReader::Got;
  const struct {
    std::string text;
    std::vector<std::string> lines;
    Got last;
    bool unterminated;
    unsigned long long whole_end;
    std::size_t max_line = 100;
  } cases[] = {
      {"", {}, Got::kEnd, false, 0},
      {"a\n\nbc\n", {"a", "", "bc"}, Got::kEnd, false, 6},
      {"a\nbc", {"a", "bc"}, Got::kEnd, true, 2},  // the torn line, and where to cut it off
      {"abc\nabcdef\n", {"abc"}, Got::kTooLong, false, 4, 5},
      {"abcdefgh", {}, Got::kTooLong, false, 0, 5},
      {std::string(70000, 'x') + "\ny\n", {std::string(70000, 'x'), "y"}, Got::kEnd, false, 70003, 80000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    folder.put("lines", c.text);
    Read read = read_lines("lines", c.max_line, 100000);
    EXPECT_EQ(read.lines, c.lines);
    EXPECT_EQ(read.last, c.last);
    EXPECT_EQ(read.unterminated, c.unterminated);
    EXPECT_EQ(read.whole_end, c.whole_end);
  }
  // The whole file's limit, however short its lines.
  std::string many;
  for (int i = 0; i < 400; ++i) many += "line\n";
  folder.put("many", many);
  Read read = read_lines("many", 100, 1000);
  EXPECT_EQ(read.last, Got::kTooLong);
  EXPECT_EQ(read.lines.size(), 200u);
  // Not an ordinary file: an error at once, never a wait.
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  EXPECT_EQ(read_lines("fifo").last, Got::kError);
}

TEST(AppendWhole, EachTextWholeOrNotAtAllAndTheFileGoesOn) {
  TestFolder folder;
  const int fd = open_for_appending("results");
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(append_whole(fd, "first line\n"));
  {
    // The disk fills in the middle of the second line.
    FileSizeLimit full(16);
    errno = 0;
    EXPECT_FALSE(append_whole(fd, "second line\n"));
    EXPECT_EQ(errno, EFBIG);
  }
  EXPECT_EQ(folder.get("results"), "first line\n");
  EXPECT_FALSE(lacks_line_end(fd));
  EXPECT_TRUE(append_whole(fd, "third\n"));
  EXPECT_EQ(folder.get("results"), "first line\nthird\n");
  close(fd);
  folder.put("torn", "no end");
  const int torn = open_for_appending("torn");
  EXPECT_TRUE(lacks_line_end(torn));
  close(torn);
}

TEST(OpenForAppending, NeverThroughALinkNorIntoAnythingButAFile) {
  TestFolder folder;
  folder.put("target", "kept\n");
  ASSERT_EQ(symlink("target", "link"), 0);
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  ASSERT_EQ(symlink("/dev/null", "null"), 0);
  std::filesystem::create_directory("folder");
  for (const char* name : {"link", "fifo", "null", "folder"}) EXPECT_EQ(open_for_appending(name), -1) << name;
  EXPECT_EQ(folder.get("target"), "kept\n");
}

// Kept open for a series of lines, the file still takes in what others do
// to it between two lines: a line another writer left cut short, the file
// removed or replaced, a case twin made, and a failure goes without a trace.
TEST(LineAppender, KeptOpenYetEveryLineWholeAndWhereTheNameStands) {
  TestFolder folder;
  folder.put("OLD.jsonl", "kept\n");
  LineAppender old("old.jsonl");
  EXPECT_TRUE(old.append("one\n"));
  EXPECT_EQ(folder.get("OLD.jsonl"), "kept\none\n") << "the file of any case";

  LineAppender lines("results");
  EXPECT_TRUE(lines.append("one\n"));
  std::ofstream("results", std::ios::app) << "theirs\n";
  EXPECT_TRUE(lines.append("two\n"));
  std::ofstream("results", std::ios::app) << "{\"cut";
  EXPECT_TRUE(lines.append("three\n"));
  EXPECT_EQ(folder.get("results"), "one\ntheirs\ntwo\n{\"cut\nthree\n");
  // A text without a line end, then one that begins a line of its own.
  EXPECT_TRUE(lines.append("half"));
  EXPECT_TRUE(lines.append("four\n"));
  EXPECT_EQ(folder.get("results"), "one\ntheirs\ntwo\n{\"cut\nthree\nhalf\nfour\n");
  {
    FileSizeLimit full(40);
    EXPECT_FALSE(lines.append("a line too long for the disk\n"));
  }
  EXPECT_EQ(folder.get("results"), "one\ntheirs\ntwo\n{\"cut\nthree\nhalf\nfour\n");

  // Removed: the next line starts a new file; replaced: it goes into the new one.
  std::filesystem::remove("results");
  EXPECT_TRUE(lines.append("five\n"));
  EXPECT_EQ(folder.get("results"), "five\n");
  folder.put("other", "replaced\n");
  std::filesystem::rename("other", "results");
  EXPECT_TRUE(lines.append("six\n"));
  EXPECT_EQ(folder.get("results"), "replaced\nsix\n");
  // Replaced by a link, or removed with a case twin left: as at a first open.
  folder.put("elsewhere", "theirs\n");
  std::filesystem::remove("results");
  ASSERT_EQ(symlink("elsewhere", "results"), 0);
  EXPECT_FALSE(lines.append("seven\n"));
  EXPECT_EQ(folder.get("elsewhere"), "theirs\n");
  std::filesystem::remove("results");
  folder.put("RESULTS", "twin\n");
  EXPECT_TRUE(lines.append("eight\n"));
  EXPECT_EQ(folder.get("RESULTS"), "twin\neight\n");
  EXPECT_FALSE(std::filesystem::exists("results"));
}

TEST(ReplaceFile, WholeThroughAPartThatIsNeverALink) {
  TestFolder folder;
  folder.put("board", "old\n");
  folder.put("elsewhere", "theirs\n");
  ASSERT_EQ(symlink("elsewhere", "board.part"), 0);
  EXPECT_TRUE(replace_file("board", "new\n"));
  EXPECT_EQ(folder.get("board"), "new\n");
  EXPECT_EQ(folder.get("elsewhere"), "theirs\n");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("board.part")));
  {
    FileSizeLimit full(2);
    EXPECT_FALSE(replace_file("board", "newer\n"));
  }
  EXPECT_EQ(folder.get("board"), "new\n");  // the old one, whole
  EXPECT_FALSE(std::filesystem::exists("board.part"));
  std::filesystem::create_directory("stuck.part");
  EXPECT_FALSE(replace_file("stuck", "x"));
  EXPECT_FALSE(std::filesystem::exists("stuck"));
}

}  // namespace
}  // namespace gearfray::files
