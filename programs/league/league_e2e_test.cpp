// The real league program on the sample robots compiled by the real
// `compile`, each game played by the real `fast`.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "tests/e2e/pty_session.h"
#include "tests/support/processes.h"
#include "programs/league/results.h"

namespace gearfray::league {
namespace {

namespace fs = std::filesystem;

const char* const kSamples[] = {"RAMMER", "SITTER", "SNIPER", "TRACKER", "WALLER"};

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::set<std::string> files_of(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string shell_word(const std::string& text) { return "'" + text + "'"; }

// Waits until `done` holds, for a minute at the most.
template <typename Done>
void wait_until(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class LeagueEndToEnd : public ::testing::Test {
 protected:
  // The samples are compiled once for every test.
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "league-robots-XXXXXX").string();
    compiled_ = new std::string(mkdtemp(pattern.data()));
    for (const fs::directory_entry& entry : fs::directory_iterator(GEARFRAY_ROBOT_SAMPLES)) {
      fs::copy_file(entry.path(), fs::path(*compiled_) / entry.path().filename());
    }
    for (const char* robot : kSamples) {
      std::string command = "cd " + shell_word(*compiled_) + " && " + GEARFRAY_COMPILE_PROGRAM + " " + robot +
                            " >/dev/null 2>&1";
      ASSERT_EQ(std::system(command.c_str()), 0) << robot;
    }
  }
  static void TearDownTestSuite() {
    fs::remove_all(*compiled_);
    delete compiled_;
  }

  LeagueEndToEnd() {
    std::string pattern = (fs::temp_directory_path() / "league-test-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    scratch_ = root_ / "tmp";
    fs::create_directory(scratch_);
  }
  ~LeagueEndToEnd() override { fs::remove_all(root_); }

  // A play folder holding the compiled samples.
  fs::path play_folder(const std::string& name) {
    fs::path folder = root_ / name;
    fs::create_directory(folder);
    for (const char* robot : kSamples) {
      fs::copy_file(fs::path(*compiled_) / (std::string(robot) + ".rac"), folder / (std::string(robot) + ".rac"));
    }
    return folder;
  }

  // A league on `options` played through with nothing in its way, in a
  // play folder of its own: what a league stopped, cut short or torn
  // must come to in the end. Its folder.
  fs::path whole_league(const std::string& options) {
    fs::path whole = play_folder("whole");
    EXPECT_EQ(run(whole, "league" + options + " > out.txt"), 0) << read(whole / "out.txt");
    return whole;
  }

  // The shell command's exit status, run in `folder` with the companion
  // folder on PATH and scratch folders made in the test's own TMPDIR.
  int run(const fs::path& folder, const std::string& command) {
    std::string line = "cd " + shell_word(folder.string()) + " && TMPDIR=" + shell_word(scratch_.string()) +
                       " PATH=" + shell_word(GEARFRAY_TOOLS_FOLDER) + ":\"$PATH\" " + command;
    int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  bool no_scratch_left() { return fs::is_empty(scratch_); }

  // The league started on `arguments` in a process of its own in `folder`,
  // scratch folders made in the test's TMPDIR, its standard output into
  // `out` (a file of the folder, or /dev/null). In a process group of its
  // own when `own_group`, as a terminal starts a job.
  pid_t start_league(const fs::path& folder, std::vector<std::string> arguments, bool own_group,
                     const char* out = "out.txt") {
    const pid_t league = fork();
    if (league == 0) {
      if (own_group) setpgid(0, 0);
      fs::current_path(folder);
      setenv("TMPDIR", scratch_.c_str(), 1);
      dup2(open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
      std::string program = GEARFRAY_TOOLS_FOLDER "/league";
      arguments.insert(arguments.begin(), program);
      std::vector<char*> argv;
      for (std::string& word : arguments) argv.push_back(word.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    // Set on both sides, so that the group stands before either goes on.
    if (own_group && league > 0) setpgid(league, league);
    return league;
  }

  static std::string* compiled_;
  fs::path root_;
  fs::path scratch_;
};

std::string* LeagueEndToEnd::compiled_ = nullptr;

TEST_F(LeagueEndToEnd, TheSameSeedGivesTheSameLeagueOnOneCoreTwoInProcessesAndThroughGnuParallel) {
  const std::string options = "--seed 11 --games 4 --size 3";
  fs::path one = play_folder("one");
  ASSERT_EQ(run(one, "league " + options + " --jobs 1 > out.txt 2>&1"), 0) << read(one / "out.txt");
  fs::path two = play_folder("two");
  ASSERT_EQ(run(two, "league " + options + " --jobs 2 > out.txt 2>&1"), 0) << read(two / "out.txt");

  const std::string leaderboard = read(one / "league.json");
  ASSERT_NE(leaderboard.find("\"robot\": \"SNIPER\""), std::string::npos) << leaderboard;
  EXPECT_EQ(read(two / "league.json"), leaderboard);
  // Each game by fast in a process of its own, as before the games played
  // on threads: the same league.
  fs::path processes = play_folder("processes");
  ASSERT_EQ(run(processes, "league " + options + " --jobs 2 --processes > out.txt 2>&1"), 0)
      << read(processes / "out.txt");
  EXPECT_EQ(read(processes / "league.json"), leaderboard);
  EXPECT_EQ(read(two / "league.csv"), read(one / "league.csv"));
  // The same games with the same points, whatever order they finished in.
  std::vector<GameResult> games = read_results(read(one / "league.jsonl")).results;
  std::vector<GameResult> games_two = read_results(read(two / "league.jsonl")).results;
  auto by_number = [](const GameResult& a, const GameResult& b) { return a.game.number < b.game.number; };
  std::sort(games_two.begin(), games_two.end(), by_number);
  EXPECT_EQ(games_two, games);
  EXPECT_EQ(games.size(), 7u);  // 5 robots, 4 games each of 3: 20 places, 7 games
  // Not every game is a tie: the points come from real play.
  EXPECT_TRUE(std::any_of(games.begin(), games.end(), [](const GameResult& game) {
    return *std::max_element(game.points.begin(), game.points.end()) > 0;
  }));

  // Output that is no terminal gets one plain line a game and the board.
  const std::string out = read(one / "out.txt");
  EXPECT_NE(out.find("League seed 11: 5 robots"), std::string::npos) << out;
  EXPECT_NE(out.find("game 7 (7/7): "), std::string::npos) << out;
  EXPECT_NE(out.find("Rank  Robot       Rating  Uncertainty  Games  Wins"), std::string::npos) << out;
  EXPECT_EQ(out.find("\033"), std::string::npos) << out;
  // The play folder holds the league's own files and nothing else new.
  std::set<std::string> expected = {"league.csv", "league.json", "league.jsonl", "out.txt"};
  for (const char* robot : kSamples) expected.insert(std::string(robot) + ".rac");
  EXPECT_EQ(files_of(one), expected);
  EXPECT_TRUE(no_scratch_left());

  // The plan spread by GNU parallel, then rated.
  fs::path spread = play_folder("spread");
  ASSERT_EQ(run(spread, "league --plan " + options + " > plan.txt 2> seed.txt"), 0) << read(spread / "seed.txt");
  EXPECT_EQ(read(spread / "seed.txt"), "League seed 11\n");
  ASSERT_EQ(run(spread, "parallel --will-cite -j2 league --play-game {} :::: plan.txt > collected.jsonl"), 0);
  ASSERT_EQ(run(spread, "league --rate collected.jsonl > out.txt"), 0) << read(spread / "out.txt");
  EXPECT_EQ(read(spread / "league.json"), leaderboard);
}

TEST_F(LeagueEndToEnd, AStoppedLeagueKeepsItsGamesAndResumesToTheSameEnd) {
  const std::string options = " --seed 5 --games 24 --size 2 --jobs 2";
  const fs::path whole = whole_league(options);

  fs::path stopped = play_folder("stopped");
  const pid_t league =
      start_league(stopped, {"--seed", "5", "--games", "24", "--size", "2", "--jobs", "2"}, true);
  ASSERT_GT(league, 0);
  // Ctrl-C once a few games are in, as a terminal sends it: to the group.
  wait_until([&] { return read_results(read(stopped / "league.jsonl")).results.size() >= 3; });
  kill(-league, SIGINT);
  int status = 0;
  waitpid(league, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_TRUE(nothing_left_running(league));
  EXPECT_TRUE(no_scratch_left());
  std::size_t kept = read_results(read(stopped / "league.jsonl")).results.size();
  ASSERT_GE(kept, 3u);
  ASSERT_LT(kept, 60u) << "the league was not stopped: 5 robots, 24 games each in pairs, make 60";
  EXPECT_NE(read(stopped / "out.txt").find("go on with: league --resume"), std::string::npos);
  // The stop wrote a leaderboard of the games so far.
  EXPECT_NE(read(stopped / "league.json").find("\"robot\": \"SNIPER\""), std::string::npos) << read(stopped / "league.json");

  // Without --resume the results are not overwritten.
  EXPECT_EQ(run(stopped, "league" + options + " > /dev/null 2>&1"), 1);
  EXPECT_EQ(read_results(read(stopped / "league.jsonl")).results.size(), kept);
  // Resumed with other options, the league's own are kept.
  ASSERT_EQ(run(stopped, "league --resume --jobs 1 --games 3 > out.txt"), 0) << read(stopped / "out.txt");
  EXPECT_NE(read(stopped / "out.txt").find("(" + std::to_string(kept) + " played before)"), std::string::npos);
  EXPECT_EQ(read_results(read(stopped / "league.jsonl")).results.size(),
            read_results(read(whole / "league.jsonl")).results.size());
  EXPECT_EQ(read(stopped / "league.json"), read(whole / "league.json"));
}

TEST_F(LeagueEndToEnd, GearfraySeedIsTheDefaultSeedAndRobotsMayBeNamedByTheirFiles) {
  fs::path folder = play_folder("seeded");
  const std::string plan = "league --plan --games 4 --size 3";
  ASSERT_EQ(run(folder, "GEARFRAY_SEED=11 " + plan + " > by-variable.txt 2> seed.txt"), 0);
  EXPECT_EQ(read(folder / "seed.txt"), "League seed 11\n");
  ASSERT_EQ(run(folder, plan + " --seed 11 > by-option.txt 2>/dev/null"), 0);
  EXPECT_EQ(read(folder / "by-variable.txt"), read(folder / "by-option.txt"));
  // --seed says more than the variable; a variable that is no number is
  // told and passed over.
  ASSERT_EQ(run(folder, "GEARFRAY_SEED=11 " + plan + " --seed 12 > /dev/null 2> seed.txt"), 0);
  EXPECT_EQ(read(folder / "seed.txt"), "League seed 12\n");
  ASSERT_EQ(run(folder, "GEARFRAY_SEED=x " + plan + " > /dev/null 2> seed.txt"), 0);
  EXPECT_NE(read(folder / "seed.txt").find("gearfray league: GEARFRAY_SEED=x is not a whole number"),
            std::string::npos) << read(folder / "seed.txt");

  ASSERT_EQ(run(folder, "league --plan --seed 3 --games 1 --size 2 SNIPER.rac tracker.RBC > two.txt 2>/dev/null"),
            0);
  EXPECT_NE(read(folder / "two.txt").find(" SNIPER TRACKER .\n"), std::string::npos) << read(folder / "two.txt");
}

TEST_F(LeagueEndToEnd, ALeagueStoppedBySigtermOrSighupEndsAsTheSignalWould) {
  for (int signal_number : {SIGTERM, SIGHUP}) {
    fs::path folder = play_folder("stopped-" + std::to_string(signal_number));
    const pid_t league =
        start_league(folder, {"--seed", "5", "--games", "400", "--size", "2", "--jobs", "2"}, false);
    ASSERT_GT(league, 0);
    wait_until([&] { return !read_results(read(folder / "league.jsonl")).results.empty(); });
    kill(league, signal_number);
    int status = 0;
    waitpid(league, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << strsignal(signal_number);
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal_number) << strsignal(signal_number);
    EXPECT_NE(read(folder / "out.txt").find("go on with: league --resume"), std::string::npos);
  }
  EXPECT_TRUE(no_scratch_left());
}

TEST_F(LeagueEndToEnd, ARobotThatFailsToLoadScoresNothingAndRanksLast) {
  fs::path folder = play_folder("broken");
  std::ofstream(folder / "broken.rac") << "not a compiled robot";
  ASSERT_EQ(run(folder, "league --seed 3 --games 6 --size 4 --ratings ratings.json SNIPER sitter Broken.RAC "
                        "TRACKER > out.txt 2>&1"),
            0)
      << read(folder / "out.txt");
  ResultsFile file = read_results(read(folder / "league.jsonl"));
  ASSERT_TRUE(file.setup);
  EXPECT_EQ(file.setup->robots, (std::vector<std::string>{"SITTER", "SNIPER", "TRACKER", "broken"}));
  int broken_games = 0;
  for (const GameResult& result : file.results) {
    for (std::size_t i = 0; i < result.points.size(); ++i) {
      if (result.game.robots[i] == "broken") {
        ++broken_games;
        EXPECT_EQ(result.points[i], 0) << "game " << result.game.number;
      }
    }
  }
  // Four robots in games of four: every game holds every robot.
  EXPECT_EQ(broken_games, 6);
  std::string csv = read(folder / "league.csv");
  std::string last_line = csv.substr(csv.rfind('\n', csv.size() - 2) + 1);
  EXPECT_EQ(last_line.rfind("4,broken,", 0), 0u) << csv;
  EXPECT_NE(last_line.find("," + std::to_string(broken_games) + ",0\n"), std::string::npos) << csv;

  // The ratings are carried into the next league, which starts from them.
  std::optional<Standings> carried = parse_ratings(read(folder / "ratings.json"));
  ASSERT_TRUE(carried);
  EXPECT_EQ(carried->at("broken").games, broken_games);
  fs::remove(folder / "league.jsonl");
  ASSERT_EQ(run(folder, "league --seed 4 --games 3 --size 2 --ratings ratings.json SNIPER broken > out.txt 2>&1"),
            0)
      << read(folder / "out.txt");
  std::optional<Standings> later = parse_ratings(read(folder / "ratings.json"));
  ASSERT_TRUE(later);
  EXPECT_EQ(later->at("broken").games, broken_games + 3);
  EXPECT_EQ(later->at("TRACKER"), carried->at("TRACKER"));  // not in this league: kept as it was
}

TEST_F(LeagueEndToEnd, OnATerminalProgressIsABarRedrawnInPlace) {
  fs::path folder = play_folder("terminal");
  std::ofstream(folder / "run.sh") << "#!/bin/sh\nexec '" GEARFRAY_TOOLS_FOLDER
                                      "/league' --seed 2 --games 4 --size 3 --jobs 2\n";
  fs::permissions(folder / "run.sh", fs::perms::owner_all);
  e2e::PtySession league((folder / "run.sh").string(), folder.string(), {"TMPDIR=" + scratch_.string()});
  ASSERT_TRUE(league.wait_for_anywhere("Rank  Robot", std::chrono::seconds(60))) << league.screen();
  EXPECT_EQ(league.wait_exit(), 0);
  const std::string screen = league.screen();
  // One bar line, finished, with the rate and time left; no line a game.
  EXPECT_NE(screen.find("[####################]  7/7 games  "), std::string::npos) << screen;
  EXPECT_NE(screen.find(" games/s  0:00 left"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("game 1 ("), std::string::npos) << screen;
  EXPECT_EQ(league.row(2).rfind("[", 0), 0u) << screen;
}

TEST_F(LeagueEndToEnd, RefusesWhatItCannotPlay) {
  fs::path folder = play_folder("refused");
  std::ofstream(folder / "league.jsonl") << "{}\n";
  struct Case {
    const char* command;
    const char* message;
  };
  for (const Case& c : std::vector<Case>{
           {"league --seed 1", "league.jsonl holds a league already"},
           {"league --results new.jsonl NOBODY SNIPER", "no compiled robot NOBODY (NOBODY.rac)"},
           {"league --results new.jsonl --size 3 SNIPER RAMMER", "games of 3 need at least 3 robots; there are 2"},
           {"league --results new.jsonl SNIPER sniper.rac", "SNIPER is named twice"},
           {"league --resume", "nothing to resume: league.jsonl holds no league"},
           {"league --rate missing.jsonl", "cannot read missing.jsonl"},
       }) {
    EXPECT_EQ(run(folder, std::string(c.command) + " > out.txt 2>&1"), 1) << c.command;
    EXPECT_NE(read(folder / "out.txt").find(c.message), std::string::npos) << c.command << ": " << read(folder / "out.txt");
  }
  for (const char* bad : {"league --size 6", "league --plan --rate x"}) {
    EXPECT_EQ(run(folder, std::string(bad) + " > /dev/null 2>&1"), 2) << bad;  // bad usage
  }
  EXPECT_FALSE(fs::exists(folder / "new.jsonl"));
}


// Whether every line of the file is whole: it ends in a line end and each
// line is a league line or a game's result.
bool all_lines_whole(const std::string& text) {
  if (text.empty() || text.back() != '\n') return false;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!parse_result_line(line) && !parse_setup_line(line)) return false;
  }
  return true;
}

// Nothing of the league goes through a link or into a FIFO or a device:
// what stands there is refused at once, with a message, or replaced, and
// whatever a link points to is never written.
TEST_F(LeagueEndToEnd, LinksFifosAndDevicesAreNeverWrittenNorWaitedFor) {
  struct Case {
    const char* what;
    std::string plant;    // shell commands run in the play folder first
    std::string command;  // then this, under a time limit
    int status;
    const char* message;  // on standard error (empty: none asked for)
  };
  const std::string league = "timeout 20 league --seed 1 --games 2 --size 5 --jobs 2";
  int count = 0;
  for (const Case& c : std::vector<Case>{
           {"a linked leaderboard part", "ln -s victim league.csv.part", league, 0, ""},
           {"a linked results part", "ln -s victim league.jsonl.part", league, 0, ""},
           {"a linked results file resumed",
            "league --seed 1 --games 2 --size 5 >/dev/null && head -n 1 league.jsonl > victim && rm league.jsonl "
            "&& ln -s victim league.jsonl",
            "timeout 20 league --resume", 1, "cannot write league.jsonl: a symbolic link"},
           {"a FIFO resumed", "mkfifo league.jsonl", "timeout 20 league --resume", 1,
            "cannot read league.jsonl: not an ordinary file"},
           {"a FIFO for a new league", "mkfifo league.jsonl", league, 1, "league.jsonl is not an ordinary file"},
           {"a device resumed", "ln -s /dev/zero league.jsonl", "timeout 20 league --resume", 1,
            "cannot read league.jsonl: not an ordinary file"},
           {"a FIFO rated", "mkfifo results.jsonl", "timeout 20 league --rate results.jsonl", 1,
            "cannot read results.jsonl: not an ordinary file"},
           {"a FIFO of ratings", "mkfifo ratings.json", league + " --ratings ratings.json", 1,
            "cannot read ratings.json: not an ordinary file"},
       }) {
    SCOPED_TRACE(c.what);
    fs::path folder = play_folder("hostile-" + std::to_string(++count));
    std::ofstream(folder / "victim") << "kept\n";
    ASSERT_EQ(run(folder, c.plant), 0);
    const std::string victim = read(folder / "victim");
    EXPECT_EQ(run(folder, c.command + " > out.txt 2> err.txt"), c.status) << read(folder / "err.txt");
    EXPECT_NE(read(folder / "err.txt").find(c.message), std::string::npos) << read(folder / "err.txt");
    EXPECT_EQ(read(folder / "victim"), victim);
    if (c.status == 0) {
      for (const char* written : {"league.csv", "league.json", "league.jsonl"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / written))) << written;
      }
      EXPECT_TRUE(all_lines_whole(read(folder / "league.jsonl"))) << read(folder / "league.jsonl");
    }
    EXPECT_TRUE(no_scratch_left());
  }
}

// A full disk (a file-size limit here, as `ulimit -f` sets it) ends the
// league at once, with a message and status 1: every game it showed is in
// the results whole, no line is torn, and --resume then plays the rest to
// the very end an uninterrupted league reaches.
TEST_F(LeagueEndToEnd, AFullDiskEndsTheLeagueAtOnceAndLosesNoGame) {
  // The small robots, so that their copies fit under the limit.
  const std::string options = " --seed 5 --games 60 --size 2 --jobs 2 RAMMER SITTER WALLER";
  const fs::path whole = whole_league(options);
  fs::path full = play_folder("full");
  // The signal that a write past the limit raises is ignored, so that the
  // write fails as on a full disk.
  EXPECT_EQ(run(full, "bash -c 'ulimit -f 2; trap \"\" XFSZ; exec league" + options + "' > out.txt 2> err.txt"), 1);
  const std::string text = read(full / "league.jsonl");
  EXPECT_LE(text.size(), 2048u);
  EXPECT_TRUE(all_lines_whole(text)) << text;
  const std::size_t kept = read_results(text).results.size();
  ASSERT_GT(kept, 3u);
  ASSERT_LT(kept, 90u);
  EXPECT_NE(read(full / "err.txt").find("league: cannot write league.jsonl: File too large"), std::string::npos)
      << read(full / "err.txt");
  // Every game shown is kept: the message came with the first game lost.
  const std::string out = read(full / "out.txt");
  std::size_t shown = 0;
  for (std::size_t at = out.find("game "); at != std::string::npos; at = out.find("game ", at + 1)) {
    if (at == 0 || out[at - 1] == '\n') ++shown;
  }
  EXPECT_EQ(shown, kept) << out;
  EXPECT_NE(out.find("league --resume plays the rest"), std::string::npos) << out;
  EXPECT_TRUE(no_scratch_left());

  ASSERT_EQ(run(full, "league --resume > out.txt 2>&1"), 0) << read(full / "out.txt");
  EXPECT_TRUE(all_lines_whole(read(full / "league.jsonl")));
  EXPECT_EQ(read(full / "league.json"), read(whole / "league.json"));
}

// A last line cut short (by a kill or a full disk in an older version) is
// mended on resume: cut off and its game played again, or, when only its
// line end is missing, given one, so the next result is never glued on.
TEST_F(LeagueEndToEnd, ResumeMendsATornLastLine) {
  const std::string options = " --seed 9 --games 4 --size 3 --jobs 2";
  const fs::path whole = whole_league(options);
  const std::string text = read(whole / "league.jsonl");
  const std::size_t last = text.rfind('\n', text.size() - 2) + 1;
  const std::size_t before_last = text.rfind('\n', last - 2) + 1;
  for (const std::string& torn : {text.substr(0, last) + text.substr(last, 15),     // cut in its middle
                                  text.substr(0, last - 1),                         // its line end missing
                                  text.substr(0, before_last) + text.substr(before_last, 10)}) {
    fs::path folder = play_folder("torn");
    std::ofstream(folder / "league.jsonl", std::ios::binary) << torn;
    ASSERT_EQ(run(folder, "league --resume > out.txt 2>&1"), 0) << read(folder / "out.txt");
    const std::string mended = read(folder / "league.jsonl");
    EXPECT_TRUE(all_lines_whole(mended)) << mended;
    EXPECT_EQ(read_results(mended).results.size(), read_results(text).results.size());
    EXPECT_EQ(read(folder / "league.json"), read(whole / "league.json"));
    fs::remove_all(folder);
  }
}

// A resumed league takes only its own games: a line of another league (or
// a robot that is not in it) is refused, and nothing is played.
TEST_F(LeagueEndToEnd, ResumeRefusesResultsItsScheduleDoesNotHold) {
  fs::path folder = play_folder("foreign");
  ASSERT_EQ(run(folder, "league --seed 3 --games 2 --size 2 SNIPER RAMMER SITTER > /dev/null"), 0);
  ASSERT_EQ(run(folder, "league --seed 4 --games 2 --size 2 --results other.jsonl SNIPER RAMMER TRACKER > /dev/null"), 0);
  // The league line and its first game; then the other league's last game,
  // one this league has not played yet.
  std::istringstream own_lines(read(folder / "league.jsonl"));
  std::string setup, first;
  std::getline(own_lines, setup);
  std::getline(own_lines, first);
  const std::string own = setup + "\n" + first + "\n";
  const int own_game = parse_result_line(first)->game.number;
  std::istringstream other_lines(read(folder / "other.jsonl"));
  std::string foreign_line;
  for (std::string line; std::getline(other_lines, line);) {
    std::optional<GameResult> result = parse_result_line(line);
    if (result && result->game.number != own_game) foreign_line = line + "\n";
  }
  ASSERT_FALSE(foreign_line.empty());
  std::ofstream(folder / "league.jsonl", std::ios::binary) << own << foreign_line;
  EXPECT_EQ(run(folder, "league --resume > out.txt 2>&1"), 1);
  EXPECT_NE(read(folder / "out.txt").find("is no game of this league's schedule"), std::string::npos)
      << read(folder / "out.txt");
  EXPECT_EQ(read(folder / "league.jsonl").substr(0, own.size()), own);
}

// An empty plan line (the last line end of a plan, as GNU parallel may
// pass it) or one cut short is no game: a usage error, and nothing played
// or written.
TEST_F(LeagueEndToEnd, AnEmptyOrShortPlanLineIsRefused) {
  fs::path folder = play_folder("plan");
  ASSERT_EQ(run(folder, "league --plan --seed 2 --games 2 --size 3 > plan.txt 2>/dev/null"), 0);
  const std::string plan = read(folder / "plan.txt");
  const std::string first = plan.substr(0, plan.find('\n'));
  const std::set<std::string> before = files_of(folder);
  for (const std::string& line : {std::string(), std::string(" "), first.substr(0, first.size() - 2),
                                  first.substr(0, first.size() - 4)}) {
    EXPECT_EQ(run(folder, "league --play-game '" + line + "' > out.txt 2> err.txt"), 2) << line;
    EXPECT_NE(read(folder / "err.txt").find("not a whole game of a plan"), std::string::npos) << read(folder / "err.txt");
    EXPECT_EQ(read(folder / "out.txt"), "");
    fs::remove(folder / "out.txt");
    fs::remove(folder / "err.txt");
    EXPECT_EQ(files_of(folder), before);
  }
  ASSERT_EQ(run(folder, "league --play-game '" + first + "' > out.txt"), 0);
  EXPECT_TRUE(parse_result_line(read(folder / "out.txt")));
}

// A league killed with SIGKILL cannot remove its scratch folders; the next
// league (or game of a plan) removes them, and only them.
TEST_F(LeagueEndToEnd, ScratchFoldersOfAKilledLeagueGoWithTheNext) {
  fs::path folder = play_folder("killed");
  // Games in processes of their own: each plays in a scratch folder.
  const pid_t league = start_league(
      folder, {"--seed", "6", "--games", "400", "--size", "2", "--jobs", "2", "--processes"}, true, "/dev/null");
  ASSERT_GT(league, 0);
  wait_until([&] { return !no_scratch_left(); });
  kill(-league, SIGKILL);
  waitpid(league, nullptr, 0);
  ASSERT_FALSE(no_scratch_left());
  const fs::path others = scratch_ / "gearfray-league-other";
  fs::create_directory(others);
  ASSERT_EQ(run(folder, "league --play-game \"$('" GEARFRAY_TOOLS_FOLDER "/league' --plan --seed 1 --games 1 --size 2 "
                        "2>/dev/null | head -n 1)\" > /dev/null"),
            0);
  EXPECT_EQ(files_of(scratch_), std::set<std::string>{"gearfray-league-other"});
}

// A plan of millions of games is written as it is drawn, in memory that
// does not grow with it.
TEST_F(LeagueEndToEnd, ABigPlanIsWrittenInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  // Its quarantine keeps freed memory, some hundreds of megabytes.
  GTEST_SKIP() << "no memory figure under AddressSanitizer";
#endif
  fs::path folder = root_ / "big";
  fs::create_directory(folder);
  for (int i = 0; i < 200; ++i) std::ofstream(folder / ("R" + std::to_string(i) + ".rac"));
  ASSERT_EQ(run(folder, "league --plan --seed 1 --games 5000 --size 5 2>/dev/null | wc -l > lines.txt"), 0);
  struct rusage after {};
  getrusage(RUSAGE_CHILDREN, &after);
  EXPECT_EQ(read(folder / "lines.txt"), "200000\n");
  // 200,000 games kept in memory take well over 60 MB.
  EXPECT_LT(after.ru_maxrss, 30 * 1024) << "kB";
}

}  // namespace
}  // namespace gearfray::league
