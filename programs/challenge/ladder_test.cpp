// The ladder as it is shipped: its cache, its order (each rung against the
// one below in seeded duels, played by the real `fast`), and the real
// challenge program in a player's folder.
#include "programs/challenge/ladder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "lang/compiler.h"
#include "machine/rac_format.h"
#include "programs/challenge/challenge.h"
#include "programs/challenge/duels.h"

namespace gearfray::challenge {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A folder of its own, removed afterwards.
struct Folder {
  fs::path path;
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "gearfray-ladder-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~Folder() { fs::remove_all(path); }
};

// A robot that never moves and never fires.
constexpr const char* kStill = "func main() {\n    while true {\n        wait(100);\n    }\n}\n";

std::string compiled(const std::string& name, const std::string& source) {
  const robots::CompileResult result =
      robots::compile_source(name, name + ".RBC", source, [](const std::string&) { return std::nullopt; });
  EXPECT_TRUE(result.program) << robots::error_listing(result, name + ".rac");
  if (!result.program) return "";
  const std::vector<std::uint8_t> bytes = robots::write_rac(*result.program);
  return std::string(bytes.begin(), bytes.end());
}

// A ladder folder of `rungs` taken from the shipped ladder.
void copy_rungs(const fs::path& folder, const std::vector<std::string>& rungs) {
  std::string list;
  for (const std::string& rung : rungs) {
    fs::copy_file(fs::path(GEARFRAY_LADDER_SOURCES) / (rung + ".RBC"), folder / (rung + ".RBC"));
    list += rung + "\n";
  }
  write(folder / kRungList, list);
}

TEST(LadderCache, CompilesOnceAndAgainOnlyWhenASourceOrTheCompilerChanges) {
  Folder ladder_folder, cache;
  copy_rungs(ladder_folder.path, {"SPINNER", "ROVER"});
  std::string error;
  std::optional<Ladder> ladder = read_ladder(ladder_folder.path.string(), error);
  ASSERT_TRUE(ladder) << error;

  const std::optional<std::string> first = compiled_ladder(*ladder, cache.path.string(), "compiler 1", error);
  ASSERT_TRUE(first) << error;
  EXPECT_TRUE(fs::is_regular_file(fs::path(*first) / "SPINNER.rac"));
  EXPECT_TRUE(fs::is_regular_file(fs::path(*first) / "ROVER.rac"));
  EXPECT_EQ(fs::path(*first).parent_path(), cache.path);
  // Marked, so that a second compile would show.
  write(fs::path(*first) / "ROVER.rac", "marked");
  EXPECT_EQ(compiled_ladder(*ladder, cache.path.string(), "compiler 1", error), first);
  EXPECT_EQ(read(fs::path(*first) / "ROVER.rac"), "marked");

  const std::optional<std::string> other_compiler = compiled_ladder(*ladder, cache.path.string(), "compiler 2", error);
  ASSERT_TRUE(other_compiler) << error;
  EXPECT_NE(other_compiler, first);

  write(ladder_folder.path / "ROVER.RBC", read(ladder_folder.path / "ROVER.RBC") + "// changed\n");
  const std::optional<std::string> changed = compiled_ladder(*ladder, cache.path.string(), "compiler 1", error);
  ASSERT_TRUE(changed) << error;
  EXPECT_NE(changed, first);
  EXPECT_NE(read(fs::path(*changed) / "ROVER.rac"), "marked");
  // Nothing half made is left beside the finished ladders.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(cache.path)) {
    EXPECT_EQ(entry.path().filename().string().rfind("ladder-", 0), 0u) << entry.path();
    ++entries;
  }
  EXPECT_EQ(entries, 3);
}

TEST(LadderCache, ARungThatDoesNotCompileLeavesNoLadder) {
  Folder ladder_folder, cache;
  copy_rungs(ladder_folder.path, {"SPINNER"});
  write(ladder_folder.path / "BROKEN.RBC", "func main() { fire(nowhere, 1); }\n");
  write(ladder_folder.path / kRungList, "SPINNER\nBROKEN\n");
  std::string error;
  std::optional<Ladder> ladder = read_ladder(ladder_folder.path.string(), error);
  ASSERT_TRUE(ladder) << error;
  EXPECT_FALSE(compiled_ladder(*ladder, cache.path.string(), "c", error));
  EXPECT_NE(error.find("the rung BROKEN does not compile"), std::string::npos) << error;
  EXPECT_NE(error.find("'nowhere'"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_empty(cache.path));

  write(ladder_folder.path / kRungList, "SPINNER\nMISSING\n");
  EXPECT_FALSE(read_ladder(ladder_folder.path.string(), error));
  EXPECT_EQ(error, "the ladder has no source of its rung MISSING (MISSING.RBC)");
}

// Plays each rung against the one below, `duels` seeded duels each, as a
// challenge of the upper rung plays them; the rows of the upper rungs.
std::vector<RungResult> order_table(const std::vector<std::string>& rungs, const std::vector<std::string>& teams,
                                    int duels) {
  Folder cache, arena;
  std::string error;
  const std::optional<Ladder> ladder = read_ladder(GEARFRAY_LADDER_SOURCES, error);
  EXPECT_TRUE(ladder) << error;
  if (!ladder) return {};
  const std::optional<std::string> compiled = compiled_ladder(*ladder, cache.path.string(), "test", error);
  EXPECT_TRUE(compiled) << error;
  if (!compiled) return {};
  DuelSetup setup;
  setup.jobs = 4;
  setup.matches = kMatchesPerDuel;
  setup.fast_program = std::string(GEARFRAY_TOOLS_FOLDER) + "/fast";
  setup.folder = arena.path.string();
  std::vector<league::Game> games;
  for (std::size_t i = 0; i < rungs.size(); ++i) {
    fs::copy_file(fs::path(*compiled) / (rungs[i] + ".rac"), arena.path / (rungs[i] + ".rac"));
    setup.files[rungs[i]] = rungs[i] + ".rac";
    if (i == 0) continue;
    // A team rung plays the rung below as a team, and that rung plays as
    // one too, as a player's robot does against it.
    const auto team = [&](const std::string& rung) { return std::find(teams.begin(), teams.end(), rung) != teams.end(); };
    const std::vector<std::string> pair =
        team(rungs[i]) || team(rungs[i - 1]) ? std::vector<std::string>{rungs[i - 1]} : std::vector<std::string>{};
    for (league::Game game : challenge_games(rungs[i], {rungs[i - 1]}, duels, kChallengeSeed, pair)) {
      game.number = static_cast<int>(games.size()) + 1;
      games.push_back(game);
    }
  }
  std::vector<league::GameResult> results;
  setup.finished = [&](const league::GameResult& result) { results.push_back(result); };
  setup.failed = [&](const league::Game& game, const std::string& why) {
    ADD_FAILURE() << "duel " << game.number << ": " << why;
  };
  EXPECT_TRUE(play_duels(games, setup));
  std::vector<RungResult> table;
  for (std::size_t i = 1; i < rungs.size(); ++i) {
    RungResult row = tally(rungs[i], {rungs[i - 1]}, results).front();
    row.rung = static_cast<int>(i) + 1;
    table.push_back(row);
  }
  return table;
}

// Each rung beats the one below it in most of its duels, in the duels
// that `challenge` plays.
TEST(LadderOrder, EachRungBeatsTheOneBelow) {
  std::string error;
  const std::optional<Ladder> ladder = read_ladder(GEARFRAY_LADDER_SOURCES, error);
  ASSERT_TRUE(ladder) << error;
  ASSERT_GE(ladder->rungs.size(), 8u);
  const std::vector<RungResult> table = order_table(ladder->rungs, ladder->teams, kDuelsPerRung);
  ASSERT_EQ(table.size(), ladder->rungs.size() - 1);
  std::printf("rung  robot     against   wins  losses  draws\n");
  for (const RungResult& row : table) {
    const std::string& below = ladder->rungs[static_cast<std::size_t>(row.rung - 2)];
    std::printf("%4d  %-8s  %-8s  %4d  %6d  %5d\n", row.rung, ladder->rungs[static_cast<std::size_t>(row.rung - 1)].c_str(),
                below.c_str(), row.wins, row.losses, row.duels - row.wins - row.losses);
    EXPECT_EQ(row.duels, kDuelsPerRung);
    EXPECT_TRUE(beats(row)) << ladder->rungs[static_cast<std::size_t>(row.rung - 1)] << " wins only " << row.wins
                            << " of " << row.duels << " against " << below;
  }
}

// The real challenge program in a player's folder, with the cache and the
// ladder of its own.
class ChallengeProgram : public ::testing::Test {
 protected:
  Folder play, cache, ladder;

  // Runs `challenge ARGUMENTS` in the play folder; its standard output.
  std::string run(const std::string& arguments, int* status) {
    const std::string out = (cache.path / "out.txt").string();
    const std::string command = "cd '" + play.path.string() + "' && XDG_CACHE_HOME='" + cache.path.string() +
                                "' GEARFRAY_LADDER='" + ladder.path.string() + "' GEARFRAY_TOOLS='" +
                                GEARFRAY_TOOLS_FOLDER + "' " + GEARFRAY_CHALLENGE_PROGRAM + " " + arguments +
                                " >'" + out + "' 2>'" + out + ".err'";
    const int result = std::system(command.c_str());
    *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return read(out);
  }

  std::map<std::string, std::string> play_files() {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(play.path)) files[entry.path().filename().string()] = read(entry.path());
    return files;
  }
};

TEST_F(ChallengeProgram, ARobotThatNeverFiresBeatsNoRungAndAStrongerOneBeatsThoseBelowIt) {
  copy_rungs(ladder.path, {"SPINNER", "ROVER", "SEEKER"});
  write(play.path / "still.rac", compiled("still", kStill));
  // A copy of SEEKER under a name of its own: the ladder's order says it
  // beats ROVER in these very duels.
  write(play.path / "MINE.rac", compiled("MINE", read(fs::path(GEARFRAY_LADDER_SOURCES) / "SEEKER.RBC")));

  int status = 0;
  EXPECT_EQ(run("--list", &status), "SPINNER\nROVER\nSEEKER\n");
  EXPECT_EQ(status, 0);

  nlohmann::json still = nlohmann::json::parse(run("--json --games 6 STILL", &status));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(still["robot"], "still");
  ASSERT_EQ(still["rungs"].size(), 3u);
  int losses = 0;
  for (const auto& row : still["rungs"]) {
    EXPECT_EQ(row["duels"], 6) << row;
    EXPECT_EQ(row["wins"], 0) << row;
    // It scores only when a rung runs itself into the walls and dies
    // first.
    EXPECT_LT(row["points"].get<int>() * 10, row["rung_points"].get<int>()) << row;
    EXPECT_GE(row["rung_points"], row["losses"]) << row;
    losses += row["losses"].get<int>();
  }
  EXPECT_GT(losses, 9) << still;
  EXPECT_TRUE(still["highest_beaten"].is_null());
  EXPECT_EQ(still["highest_beaten_rung"], 0);

  nlohmann::json mine = nlohmann::json::parse(run("--json MINE.rac", &status));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(mine["duels_per_rung"], kDuelsPerRung);
  EXPECT_EQ(mine["rungs"][1]["name"], "ROVER");
  EXPECT_EQ(mine["rungs"][1]["beaten"], true) << mine;
  EXPECT_GE(mine["highest_beaten_rung"], 2);

  // Named by its source, as tab completion may give it.
  const std::string text = run("--games 2 still.RBC", &status);
  EXPECT_NE(text.find("still against the ladder: 2 duels a rung, 3 matches a duel, seed 1"), std::string::npos)
      << text;
  EXPECT_NE(text.find("still beats no rung yet."), std::string::npos) << text;

  run("NOBODY", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(read(cache.path / "out.txt.err").find("no compiled robot NOBODY (NOBODY.rac) in this folder"),
            std::string::npos);
  run("", &status);
  EXPECT_EQ(status, 2);
}

TEST_F(ChallengeProgram, AgainstATeamRungThePlayersRobotPlaysAsATeamToo) {
  copy_rungs(ladder.path, {"SPINNER", "SQUAD"});
  write(ladder.path / kRungList, "SPINNER\nSQUAD team\n");
  write(play.path / "still.rac", compiled("still", kStill));
  int status = 0;
  EXPECT_EQ(run("--list", &status), "SPINNER\nSQUAD\n");
  nlohmann::json json = nlohmann::json::parse(run("--json --games 2 --matches 2 still", &status));
  EXPECT_EQ(status, 0) << read(cache.path / "out.txt.err");
  EXPECT_EQ(json["matches_per_duel"], 2);
  ASSERT_EQ(json["rungs"].size(), 2u);
  EXPECT_EQ(json["rungs"][0]["team"], false);
  const auto& squad = json["rungs"][1];
  EXPECT_EQ(squad["team"], true);
  EXPECT_EQ(squad["duels"], 2) << squad;
  EXPECT_EQ(squad["losses"], 2) << squad;
  // Pairs met: one robot against one can score at most 14 a match (2 for
  // outliving it, 10 for its damage, 2 for destroying it), 56 in these
  // four matches; the pair of SQUAD scored for two foes.
  EXPECT_GT(squad["rung_points"].get<int>(), 4 * 14) << squad;
  const std::string text = run("--games 2 --matches 1 still", &status);
  EXPECT_NE(text.find("SQUAD is a team of 2: against it still plays as a team of 2 too"), std::string::npos) << text;
}

TEST_F(ChallengeProgram, APlayersRobotNamedLikeARungIsThePlayersAndTheFolderIsLeftAsItWas) {
  copy_rungs(ladder.path, {"SPINNER", "ROVER"});
  // The player's SPINNER sits and never fires; the rung SPINNER fires.
  write(play.path / "SPINNER.rac", compiled("SPINNER", kStill));
  write(play.path / "SPINNER.RBC", kStill);
  write(play.path / "ROVER.RBC", "// the player's own rover, which does not compile\n");
  const std::map<std::string, std::string> before = play_files();

  int status = 0;
  nlohmann::json json = nlohmann::json::parse(run("--json --games 4 spinner", &status));
  EXPECT_EQ(status, 0) << read(cache.path / "out.txt.err");
  EXPECT_EQ(json["robot"], "SPINNER");
  ASSERT_EQ(json["rungs"].size(), 2u);
  EXPECT_EQ(json["rungs"][0]["name"], "SPINNER");
  EXPECT_EQ(json["rungs"][0]["duels"], 4);
  // The player's robot played, not the rung: a robot that never fires
  // wins no duel and scores little.
  for (const auto& row : json["rungs"]) {
    EXPECT_EQ(row["duels"], 4) << row;
    EXPECT_EQ(row["wins"], 0) << row;
    EXPECT_LT(row["points"].get<int>() * 10, row["rung_points"].get<int>()) << row;
  }
  EXPECT_GT(json["rungs"][0]["losses"].get<int>() + json["rungs"][1]["losses"].get<int>(), 0);
  EXPECT_EQ(play_files(), before);
  // The rungs were compiled from the ladder's sources into the cache.
  bool cached = false;
  for (const auto& entry : fs::directory_iterator(cache.path / "gearfray")) {
    cached = cached || fs::is_regular_file(entry.path() / "ROVER.rac");
  }
  EXPECT_TRUE(cached);
}

}  // namespace
}  // namespace gearfray::challenge
