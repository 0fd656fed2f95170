// The robots' memory between matches through the real `fast` program, as
// the hub runs a tournament: each match reads "memory.dat" and leaves what
// the robots kept in it; the same seed and the same memory at the start of
// a tournament play it the same; a damaged file is ignored with a warning.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "programs/arena/test_support.h"

namespace gearfray::arena {
namespace {

using testing_support::compile_robot;
using testing_support::ScratchDirectory;

// Counts its matches in slot 0 and sums their numbers in slot 1, prints
// both and what it was told, and plays by what it remembers: where it
// drives and looks depends on slot 1.
constexpr const char* kKeeper =
    "func main() {\n"
    "  keep(0, kept(0) + 1);\n"
    "  keep(1, kept(1) + match_number());\n"
    "  print(kept(0)); print(kept(1)); print(match_number()); print(matches());\n"
    "  var d = kept(1) * 47 % 360;\n"
    "  drive(d, 100);\n"
    "  while true {\n"
    "    var r = scan(d, 10);\n"
    "    if r > 0 { fire(d, r); } else { d = (d + 20) % 360; }\n"
    "  }\n"
    "}\n";

struct Played {
  std::string result;  // the line fast prints
  std::string errors;  // what it wrote on standard error
  std::string stats;   // stats.json
  std::vector<std::vector<int>> logs;  // what each robot printed
};

class MatchMemoryProgram : public ::testing::Test {
 protected:
  MatchMemoryProgram() {
    compile_robot("KEEPER", kKeeper);
    compile_robot("HUNTER", "func main() { var d; while true { var r = scan(d, 10);"
                            " if r > 0 { fire(d, r); } else { d = (d + 20) % 360; } } }\n");
  }

  Played play(int number, int total) {
    dir.put("message.dat", std::to_string(number) + " " + std::to_string(total));
    const std::string command = "cd '" + dir.path() +
                                "' && GEARFRAY_SEED=11 GEARFRAY_REPLAYS_KEEP=0 '" GEARFRAY_FAST_BINARY
                                "' KEEPER HUNTER keeper < /dev/null > out.txt 2> err.txt";
    EXPECT_EQ(std::system(command.c_str()), 0);
    Played played{dir.get("out.txt").value_or(""), dir.get("err.txt").value_or(""),
                  dir.get("stats.json").value_or(""), {}};
    const nlohmann::json stats = nlohmann::json::parse(played.stats, nullptr, false);
    if (stats.is_discarded()) {
      ADD_FAILURE() << "stats.json is no JSON: " << played.stats;
      return played;
    }
    for (const auto& robot : stats["robots"]) {
      std::vector<int> log;
      for (const auto& entry : robot["log"]) log.push_back(entry[1].get<int>());
      played.logs.push_back(log);
    }
    return played;
  }

  // A tournament of `total` matches from the memory (or none) at its start.
  std::vector<Played> tournament(int total, const std::optional<std::string>& memory) {
    std::filesystem::remove(dir.path() + "/memory.dat");
    if (memory) dir.put("memory.dat", *memory);
    std::vector<Played> matches;
    for (int number = 1; number <= total; ++number) matches.push_back(play(number, total));
    return matches;
  }

  ScratchDirectory dir;
};

TEST_F(MatchMemoryProgram, IsKeptFromMatchToMatchAndPlaysTheSameFromTheSameStart) {
  const std::vector<Played> first = tournament(3, std::nullopt);
  ASSERT_EQ(first.size(), 3u);
  for (int m = 0; m < 3; ++m) {
    SCOPED_TRACE("match " + std::to_string(m + 1));
    EXPECT_EQ(first[m].errors, "");
    ASSERT_EQ(first[m].logs.size(), 3u);
    // Matches played, the sum of their numbers, the match number, the total;
    // both copies start from the robot's memory and keep the same.
    const std::vector<int> expected = {m + 1, (m + 1) * (m + 2) / 2, m + 1, 3};
    EXPECT_EQ(first[m].logs[0], expected);
    EXPECT_EQ(first[m].logs[2], expected);
  }
  const std::string after = dir.get("memory.dat").value_or("");
  EXPECT_EQ(after.rfind("gearfray memory 1\nrobot KEEPER\n3 6 0 ", 0), 0u) << after;

  // Again from no memory: every match as before.
  const std::vector<Played> again = tournament(3, std::nullopt);
  for (int m = 0; m < 3; ++m) {
    EXPECT_EQ(again[m].result, first[m].result);
    EXPECT_EQ(again[m].stats, first[m].stats);
  }
  // From the memory that the first tournament ended with: the robots go on
  // counting, and play otherwise.
  const std::vector<Played> later = tournament(3, after);
  EXPECT_EQ(later[0].logs[0], (std::vector<int>{4, 7, 1, 3}));
  EXPECT_NE(later[0].stats, first[0].stats);
  // And from that memory once more, the same again.
  const std::vector<Played> later_again = tournament(3, after);
  for (int m = 0; m < 3; ++m) EXPECT_EQ(later_again[m].stats, later[m].stats);
}

TEST_F(MatchMemoryProgram, ADamagedFileIsIgnoredWithAWarningAndWrittenAnew) {
  dir.put("memory.dat", "gearfray memory 1\nrobot KEEPER\n1 2 3\n");
  const Played played = play(2, 5);
  EXPECT_NE(played.errors.find("memory.dat is damaged (line 3: "), std::string::npos) << played.errors;
  ASSERT_EQ(played.logs.size(), 3u);
  EXPECT_EQ(played.logs[0], (std::vector<int>{1, 2, 2, 5}));
  EXPECT_EQ(dir.get("memory.dat").value_or("").rfind("gearfray memory 1\nrobot KEEPER\n1 2 0 ", 0), 0u);
  // Deleting it forgets.
  std::filesystem::remove(dir.path() + "/memory.dat");
  EXPECT_EQ(play(1, 1).logs[0], (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(MatchMemoryProgram, RobotsThatKeepNothingLeaveNoFile) {
  dir.put("message.dat", "1 1");
  const std::string command = "cd '" + dir.path() +
                              "' && GEARFRAY_SEED=3 GEARFRAY_REPLAYS_KEEP=0 '" GEARFRAY_FAST_BINARY
                              "' HUNTER HUNTER < /dev/null > out.txt 2> err.txt";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/memory.dat"));
}

}  // namespace
}  // namespace gearfray::arena
