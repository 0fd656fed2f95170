// The league's runner on real compiled robots: games played on threads of
// this process against the same games played by the real `fast`.
#include "programs/league/runner.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "programs/league/schedule.h"

namespace gearfray::league {
namespace {

namespace fs = std::filesystem;

// Beside three samples: a robot that faults at once, one that loops
// without end, one that shoots until an array index runs out of range,
// and a file that is no compiled robot.
constexpr char kFaulter[] = "var a[2];\nfunc main() { var i = 5; a[i] = 1; }\n";
constexpr char kLooper[] = "var n;\nfunc main() { while true { n = n + 1; } }\n";
constexpr char kLateFaulter[] =
    "var seen[8];\nvar k;\n"
    "func main() { while true { var r = scan(k * 45, 10); if r > 0 { fire(k * 45, r); }\n"
    "  seen[k] = r; k = k + 1; } }\n";
// Sits out every match of a set but the last, keeping a count; fights in
// the last only when the count says every match before it was played with
// the memory carried and the match numbers told.
constexpr char kPatient[] =
    "func main() {\n"
    "  if match_number() < matches() { keep(0, kept(0) + 1); while true { wait(100); } }\n"
    "  if matches() < 2 or kept(0) != matches() - 1 { while true { wait(100); } }\n"
    "  var d; while true { var r = scan(d, 10);\n"
    "    if r > 0 { drive(d, 30); fire(d, r); } else { drive(d, 0); d = (d + 20) % 360; } }\n"
    "}\n";

class Runner : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "league-runner-XXXXXX").string();
    folder_ = new fs::path(mkdtemp(pattern.data()));
    for (const fs::directory_entry& entry : fs::directory_iterator(GEARFRAY_ROBOT_SAMPLES)) {
      fs::copy_file(entry.path(), *folder_ / entry.path().filename());
    }
    std::ofstream(*folder_ / "FAULTER.RBC") << kFaulter;
    std::ofstream(*folder_ / "LOOPER.RBC") << kLooper;
    std::ofstream(*folder_ / "LATE.RBC") << kLateFaulter;
    std::ofstream(*folder_ / "PATIENT.RBC") << kPatient;
    for (const char* robot : {"SNIPER", "TRACKER", "RAMMER", "FAULTER", "LOOPER", "LATE", "PATIENT", "SITTER"}) {
      std::string command = "cd '" + folder_->string() + "' && " GEARFRAY_COMPILE_PROGRAM " " + robot +
                            " >/dev/null 2>&1";
      ASSERT_EQ(std::system(command.c_str()), 0) << robot;
    }
    std::ofstream(*folder_ / "BROKEN.rac") << "not a compiled robot";
  }
  static void TearDownTestSuite() {
    fs::remove_all(*folder_);
    delete folder_;
  }

  Runner() : before_(fs::current_path()) { fs::current_path(*folder_); }
  ~Runner() override { fs::current_path(before_); }

  static RunnerSetup setup(int jobs, bool processes) {
    RunnerSetup setup;
    setup.jobs = jobs;
    setup.files = gather_robots();
    if (processes) setup.fast_program = GEARFRAY_TOOLS_FOLDER "/fast";
    return setup;
  }

  // Every game's result line, in game order, and the failures.
  static std::vector<std::string> lines_of(const std::vector<Game>& games, const RunnerSetup& setup,
                                           RunEnd* end = nullptr) {
    std::vector<std::string> lines;
    RunnerSetup with = setup;
    with.finished = [&](const GameResult& result) { lines.push_back(result_line(result)); };
    with.failed = [&](const Game& game, const std::string& error) {
      lines.push_back("failed " + std::to_string(game.number) + ": " + error);
    };
    RunEnd ended = run_games(games, with);
    if (end) *end = ended;
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  static fs::path* folder_;
  fs::path before_;
};

fs::path* Runner::folder_ = nullptr;

TEST_F(Runner, GamesOnThreadsGiveWhatFastGivesForTheSameSeedsAndRobots) {
  const std::vector<std::string> field = {"BROKEN", "FAULTER", "LATE", "LOOPER", "RAMMER", "SNIPER", "TRACKER"};
  // Games of every size, robots that fault, loop and fail to load among
  // them: each costs only its own robot.
  std::vector<Game> games;
  for (int size = kMinGameSize; size <= kMaxGameSize; ++size) {
    for (Game game : make_schedule(field, 2, size, 40 + size)) {
      game.number = static_cast<int>(games.size()) + 1;
      games.push_back(game);
    }
  }
  RunEnd end = RunEnd::kStopped;
  const std::vector<std::string> by_fast = lines_of(games, setup(4, true), &end);
  ASSERT_EQ(end, RunEnd::kAllPlayed);
  ASSERT_EQ(by_fast.size(), games.size());
  for (const std::string& line : by_fast) ASSERT_EQ(line.rfind("{\"game\":", 0), 0u) << line;
  EXPECT_EQ(lines_of(games, setup(1, false)), by_fast);
  EXPECT_EQ(lines_of(games, setup(3, false), &end), by_fast);
  EXPECT_EQ(end, RunEnd::kAllPlayed);
  // Real play: some game has a winner with points.
  EXPECT_NE(std::find_if(by_fast.begin(), by_fast.end(),
                         [](const std::string& line) { return line.find("\"points\":[0,0") == std::string::npos; }),
            by_fast.end());
}

TEST_F(Runner, AGameOfSeveralMatchesCarriesTheMemoryWithinTheGameOnlyAndSumsThePoints) {
  std::vector<Game> games;
  for (int number = 1; number <= 4; ++number) {
    games.push_back({number, static_cast<std::uint64_t>(40 + number), {"PATIENT", "SITTER"}});
  }
  games.push_back({5, 41, {"SNIPER", "TRACKER"}});
  // A team of two copies against another.
  games.push_back({6, 46, {"SNIPER", "SNIPER", "TRACKER", "TRACKER"}});
  RunnerSetup sets = setup(2, true);
  sets.conditions.matches = 3;
  RunEnd end = RunEnd::kStopped;
  const std::vector<std::string> by_fast = lines_of(games, sets, &end);
  ASSERT_EQ(end, RunEnd::kAllPlayed);
  ASSERT_EQ(by_fast.size(), games.size());
  sets.fast_program.clear();
  EXPECT_EQ(lines_of(games, sets), by_fast);
  sets.jobs = 1;
  EXPECT_EQ(lines_of(games, sets), by_fast);

  // Every game began from an empty memory and went through the matches in
  // order, so PATIENT fought its last match.
  const PlayedGames played = play_games(games, sets);
  for (std::size_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(played.results[i]) << played.errors[i];
    EXPECT_GT(played.results[i]->points[0], 0) << result_line(*played.results[i]);
  }
  // The points are the sum of the set's matches: more than a game of one
  // match gives, each match played under its own seed.
  RunnerSetup single = setup(1, false);
  const PlayedGames alone = play_games({games[4]}, single);
  ASSERT_TRUE(alone.results[0] && played.results[4]);
  EXPECT_GT(played.results[4]->points[0] + played.results[4]->points[1],
            alone.results[0]->points[0] + alone.results[0]->points[1]);
  // A game of one match never fights: it is match 1 of 1.
  const PlayedGames one = play_games({games[0]}, single);
  ASSERT_TRUE(one.results[0]);
  EXPECT_EQ(one.results[0]->points[0], 0);
}

TEST_F(Runner, PlayGamesKeepsTheOrderOfItsGamesAndSaysWhyOneWasNotPlayed) {
  const std::vector<Game> games = {{1, 7, {"SNIPER", "TRACKER"}},
                                   {1, 7, {"SNIPER", "NOBODY"}},
                                   {3, 8, {"RAMMER", "SNIPER", "TRACKER"}},
                                   {1, 7, {"SNIPER", "TRACKER"}}};
  std::vector<std::pair<int, int>> told;
  PlayedGames played = play_games(games, setup(2, false), [&](int done, int total) { told.emplace_back(done, total); });
  EXPECT_EQ(played.end, RunEnd::kAllPlayed);
  ASSERT_EQ(played.results.size(), 4u);
  ASSERT_TRUE(played.results[0] && played.results[2] && played.results[3]);
  EXPECT_EQ(played.results[0]->game, games[0]);
  EXPECT_EQ(played.results[2]->game, games[2]);
  EXPECT_EQ(played.results[3], played.results[0]);  // the same game twice plays the same
  EXPECT_FALSE(played.results[1]);
  EXPECT_EQ(played.errors[1], "no compiled robot NOBODY (NOBODY.rac) in this folder");
  EXPECT_EQ(played.errors[0], "");
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
}

TEST_F(Runner, AStopEndsTheGamesOnThreadsAtOnceAndKeepsTheFinishedOnes) {
  // Two robots that never fire, by the second edition's rules (no drain):
  // every game goes to the time limit.
  std::vector<Game> games;
  for (int number = 1; number <= 200; ++number) {
    games.push_back({number, static_cast<std::uint64_t>(number), {"LOOPER", "FAULTER"}});
  }
  RunnerSetup with = setup(2, false);
  with.conditions.rules = "2";
  int finished = 0;
  int failed = 0;
  with.finished = [&](const GameResult&) {
    // Ctrl-C, as a terminal sends it, once the first game is in.
    if (++finished == 1) kill(getpid(), SIGINT);
  };
  with.failed = [&](const Game&, const std::string&) { ++failed; };
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  EXPECT_EQ(run_games(games, with), RunEnd::kStopped);
  EXPECT_GE(finished, 1);
  EXPECT_LT(finished, 20);
  EXPECT_EQ(failed, 0);  // the halted games are left out, not failures
  // The program's own handling of SIGINT is back, and no stop is held.
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGINT));
}

TEST_F(Runner, ACallbackThatThrowsEndsTheRunWithTheThreadsJoined) {
  std::vector<Game> games;
  for (int number = 1; number <= 20; ++number) {
    games.push_back({number, static_cast<std::uint64_t>(number), {"LOOPER", "FAULTER"}});
  }
  RunnerSetup with = setup(3, false);
  with.finished = [](const GameResult&) { throw std::runtime_error("cannot write the results"); };
  EXPECT_THROW(run_games(games, with), std::runtime_error);
}

TEST_F(Runner, AGameInAProcessPlaysUnderTheRulesTheRunWasGivenWhateverTheEnvironmentSaysLater) {
  // A stand-in for fast that notes the rules it was given and scores.
  const fs::path seen = *folder_ / "rules-seen.txt";
  const fs::path program = *folder_ / "standin-fast";
  std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"${GEARFRAY_RULES-unset}\" >> '" << seen.string()
                         << "'\necho 1 0 > score.dat\necho 0 > message.dat\n";
  fs::permissions(program, fs::perms::owner_all);
  const std::vector<Game> games = {{1, 3, {"SNIPER", "TRACKER"}}};
  setenv("GEARFRAY_RULES", "9", 1);
  for (const std::optional<std::string>& rules : {std::optional<std::string>("2"), std::optional<std::string>()}) {
    RunnerSetup with = setup(1, true);
    with.fast_program = program.string();
    with.conditions.rules = rules;
    EXPECT_EQ(lines_of(games, with), std::vector<std::string>{
                                         "{\"game\":1,\"points\":[1,0],\"robots\":[\"SNIPER\",\"TRACKER\"],\"seed\":\"3\"}"});
  }
  unsetenv("GEARFRAY_RULES");
  EXPECT_EQ(conditions_from_environment().rules, std::nullopt);
  std::ifstream in(seen);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first, "2");
  EXPECT_EQ(second, "unset");
}

// The exchange files a game's fast leaves are read as every program reads
// one: a FIFO in place of either is refused at once, not waited on for
// good, and a score.dat that never ends is no score.dat.
TEST_F(Runner, ExchangeFilesThatAreNoOrdinaryFilesAreRefusedWithoutWaiting) {
  struct Case {
    const char* name;
    const char* leaves;  // what the stand-in for fast does in its folder
    const char* failure;
  } cases[] = {
      {"score.dat a FIFO", "mkfifo score.dat\necho 0 > message.dat\n", "fast left no full score.dat"},
      {"message.dat a FIFO", "echo 1 0 > score.dat\nrm -f message.dat\nmkfifo message.dat\n",
       "play was halted"},
      {"score.dat past the read limit", "echo 0 > message.dat\n{ echo 1 0; head -c 1100000 /dev/zero | tr '\\0' ' '; } > score.dat\n",
       "fast left no full score.dat"},
  };
  const std::vector<Game> games = {{1, 3, {"SNIPER", "TRACKER"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path program = *folder_ / "standin-fast";
    std::ofstream(program) << "#!/bin/sh\n" << c.leaves;
    fs::permissions(program, fs::perms::owner_all);
    RunnerSetup with = setup(1, true);
    with.fast_program = program.string();
    EXPECT_EQ(lines_of(games, with), std::vector<std::string>{std::string("failed 1: game 1: ") + c.failure});
    fs::remove(program);
  }
}

}  // namespace
}  // namespace gearfray::league
