/*
 * Parses the league command line with CLI11 and then takes one of five paths: writing a schedule
 * plan, playing one game of a plan, rating a results file, writing an HTML report of a results
 * file, or running a whole league. A league first writes a setup line to the results file, then
 * appends one result line per game as the runner finishes it. From that file, --resume rebuilds
 * the schedule from the stored seed and plays only the game numbers that are missing. Any Refusal
 * thrown on these paths is caught in league_main, printed after the program's name, and turned
 * into kLeagueFailed. league_main fills Options once, and only one run_ function reads it per run.
 */
#include "programs/league/command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <charconv>
#include <cstring>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "rules/random.h"
#include "cli/options.h"
#include "files/line_file.h"
#include "files/ordinary_file.h"
#include "programs/league/game.h"
#include "files/ordinary_file.h"
#include "programs/league/progress.h"
#include "programs/league/report.h"
#include "programs/league/results.h"
#include "programs/league/runner.h"
#include "programs/league/schedule.h"
#include "programs/league/scratch.h"
#include "programs/league/standings.h"

namespace gearfray::league {

namespace cli = gearfray::cli;

namespace {

namespace fs = std::filesystem;
namespace gf = gearfray::files;

// The most of a results file that the report reads whole into memory, 2^30 bytes; a file found
// longer than this is refused, not reported in part.
constexpr std::size_t kMostResults = std::size_t{1} << 30;

// league_main picks its path from plan, then play_game, then rate, then html_folder; when none is
// set, run_league runs.
struct Options {
  // Empty when neither --seed nor a readable GEARFRAY_SEED gave one; new_setup then draws the seed
  // from the clock.
  std::optional<std::uint64_t> seed;
  int games = 20;
  int size = kMaxGameSize;
  // Zero means one job per hardware thread, and at least one.
  int jobs = 0;
  bool resume = false;
  std::string results_file = "league.jsonl";
  std::string csv_file = "league.csv";
  std::string json_file = "league.json";
  // Empty means the league starts from empty standings and no ratings file is written.
  std::string ratings_file;
  bool plan = false;
  bool processes = false;  // each game by fast in a process of its own
  GameConditions conditions;
  // One plan line, exactly as written by --plan.
  std::string play_game;
  std::string rate;
  std::string html_folder;
  // Names as typed; choose_field matches them to compiled robots.
  std::vector<std::string> robots;
};

// "gearfray league": how the program names itself in its messages.
std::string program_name = "gearfray league";

// A failure that ends the program with its message.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The most read of a file: a results or plan line, the league line (which
// holds the starting ratings of every robot), a results file, a ratings
// file. A results file of 100,000 games of five is some 12 MB.
constexpr std::size_t kMaxLine = 1 << 20;
constexpr unsigned long long kMaxResultsFile = 1ull << 30;
constexpr std::size_t kMaxRatingsFile = 64 << 20;

// Why a file could not be opened, read or written.
std::string why(int error) {
  // EINVAL and ELOOP get the league's own wording; any other error number gets the system's text.
  if (error == EINVAL) return "not an ordinary file";
  if (error == ELOOP) return "a symbolic link, which is never written through";
  return std::strerror(error);
}

// Scratch folders that a killed league left in the temporary folder go.
void clean_scratch() {
  // The error_code overload never throws: when there is no temporary folder, nothing is cleaned.
  std::error_code failure;
  const fs::path temp = fs::temp_directory_path(failure);
  if (!failure) remove_left_scratch(temp.string());
}

// lstat does not follow a final symbolic link, so a link whose target is gone still counts as
// existing.
bool exists(const std::string& name) {
  struct stat info {};
  return lstat(name.c_str(), &info) == 0;
}

void write_file(const std::string& name, const std::string& text) {
  // Written beside and renamed over, so that a reader never sees half.
  if (!gf::replace_file(name, text)) throw Refusal("cannot write " + name + ": " + why(errno));
}

// A results file read line by line: what it holds, and whether it ends in
// a line cut short (a full disk, a kill in the middle of a write).
struct ResultsRead {
  ResultsFile file;
  bool torn = false;
  bool torn_line_taken = false;  // the cut line is whole but for its line end
  unsigned long long whole_end = 0;
};

// Every line goes to a ResultsCollector, which decides whether it is a setup or result line. Only
// the unterminated last line marks the read as torn. Too long a line, too long a file, or a read
// error is refused, not partly read.
ResultsRead read_results_file(const std::string& name) {
  const int fd = gf::open_for_reading(name.c_str());
  if (fd < 0) throw Refusal("cannot read " + name + ": " + why(errno));
  gf::LineReader reader(fd, kMaxLine, kMaxResultsFile);
  ResultsCollector collector;
  ResultsRead read;
  std::string line;
  gf::LineReader::Got got;
  while ((got = reader.next(line)) == gf::LineReader::Got::kLine) {
    const bool taken = collector.add(line);
    // taken records whether the collector accepted the cut line; run_league then either appends
    // the missing line end or cuts the line away.
    if (reader.unterminated()) {
      read.torn = true;
      read.torn_line_taken = taken;
    }
  }
  if (got == gf::LineReader::Got::kTooLong) throw Refusal("cannot read " + name + ": a line or the file is too long");
  if (got == gf::LineReader::Got::kError) throw Refusal("cannot read " + name + ": " + why(errno));
  // The offset just after the last line that has its line end; run_league truncates to it when a
  // torn line was not taken.
  read.whole_end = reader.whole_lines_end();
  read.file = collector.take();
  return read;
}

// Standard output, flushed, or the program ends saying why: a plan or a
// result written into a full disk must not look written.
void flush_output(const char* what) {
  // ferror also catches a write that failed earlier, whose error fflush alone might not report.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    throw Refusal(std::string("cannot write ") + what + ": " + why(errno));
  }
}

std::uint64_t clock_seed() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return rules::mix64(static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

// The robots that play: the named ones (any letter case, with or without
// .rac or .RBC) or every compiled robot of the folder, in name order.
std::vector<std::string> choose_field(const std::vector<std::string>& named,
                                      const std::map<std::string, std::string>& files) {
  std::vector<std::string> field;
  if (named.empty()) {
    for (const auto& [robot, file] : files) field.push_back(robot);
    return field;
  }
  // Each name is matched to the map's spelling case-insensitively. For example, "tank" and "TANK"
  // both resolve to the same entry, so naming both is refused as named twice.
  for (std::string name : named) {
    name = cli::robot_argument(name);
    auto found = std::find_if(files.begin(), files.end(),
                              [&](const auto& entry) { return lower(entry.first) == lower(name); });
    if (found == files.end()) throw Refusal("no compiled robot " + name + " (" + name + ".rac) in this folder");
    if (std::find(field.begin(), field.end(), found->first) != field.end()) {
      throw Refusal(found->first + " is named twice");
    }
    field.push_back(found->first);
  }
  // Sorted, so the field, and with it the schedule, does not depend on the order the robots were
  // named in; the unnamed branch is already in the map's name order.
  std::sort(field.begin(), field.end());
  return field;
}

Standings read_ratings(const std::string& name) {
  // No ratings file yet is not a failure: the league starts from empty standings, and run_league
  // or run_rate writes the file afterwards.
  if (name.empty() || !exists(name)) return {};
  std::optional<std::string> text = gf::read_file(name, kMaxRatingsFile);
  if (!text) throw Refusal("cannot read " + name + ": " + why(errno));
  // A read that reaches the limit is taken as too long, not parsed in part.
  if (text->size() > kMaxRatingsFile) throw Refusal("cannot read " + name + ": it is too long");
  std::optional<Standings> ratings = parse_ratings(*text);
  if (!ratings) throw Refusal(name + " is no ratings file");
  return *ratings;
}

// A fresh league: its seed, game count and size come from the options, and its starting ratings
// from --ratings. Games of 5 with 4 robots chosen are refused with "games of 5 need at least 5
// robots; there are 4".
LeagueSetup new_setup(const Options& options, const std::map<std::string, std::string>& files) {
  LeagueSetup setup;
  setup.seed = options.seed ? *options.seed : clock_seed();
  setup.games_per_robot = options.games;
  setup.size = options.size;
  setup.robots = choose_field(options.robots, files);
  if (static_cast<int>(setup.robots.size()) < setup.size) {
    throw Refusal("games of " + std::to_string(setup.size) + " need at least " +
                  std::to_string(setup.size) + " robots; there are " +
                  std::to_string(setup.robots.size()));
  }
  setup.start = read_ratings(options.ratings_file);
  return setup;
}

// Pairs each robot of the game with its points by position, e.g. "A 3, B 1, C 0".
std::string scores_text(const GameResult& result) {
  std::string text;
  for (std::size_t i = 0; i < result.points.size(); ++i) {
    text += (i ? ", " : "") + result.game.robots[i] + " " + std::to_string(result.points[i]);
  }
  return text;
}

// Shows the leaderboard and writes it as CSV and JSON.
void publish(const Options& options, const Standings& standings, const std::vector<std::string>& shown) {
  // The leaderboard goes to standard output first; then the CSV and JSON files are each replaced
  // whole.
  std::vector<LeaderboardRow> rows = leaderboard(standings, shown);
  std::printf("\n%s", leaderboard_text(rows).c_str());
  write_file(options.csv_file, leaderboard_csv(rows));
  write_file(options.json_file, leaderboard_json(rows));
}

// The arena program that plays the games, from the companion folder.
std::string fast_program() {
  // Checked before any game starts, so a missing fast fails at once and not game by game.
  std::string program = companion_folder() + "/fast";
  if (access(program.c_str(), X_OK) != 0) throw Refusal("cannot run " + program + ": set GEARFRAY_TOOLS to the folder of fast");
  return program;
}

// The seed goes to standard error, so standard output holds only plan lines. A failed fputs leaves
// the stream's error flag set, so flush_output throws.
int run_plan(const Options& options) {
  LeagueSetup setup = new_setup(options, gather_robots());
  std::fprintf(stderr, "League seed %llu\n", static_cast<unsigned long long>(setup.seed));
  // Drawn and written a game at a time: a plan of millions of games never
  // sits in memory.
  ScheduleStream schedule(setup.robots, setup.games_per_robot, setup.size, setup.seed);
  while (std::optional<Game> game = schedule.next()) {
    std::string line = plan_line(*game) + "\n";
    if (std::fputs(line.c_str(), stdout) == EOF) flush_output("the plan");
  }
  flush_output("the plan");
  return 0;
}

// Plays one game given on the command line and prints its result line. It needs the robots'
// compiled files here, whether the game runs through fast or in this process.
int run_play_game(const Options& options) {
  std::optional<Game> game = parse_plan_line(options.play_game);
  if (!game) throw Refusal("not a game of a plan: " + options.play_game);
  clean_scratch();
  std::map<std::string, std::string> files = gather_robots();
  // Puts each name into the folder's own spelling, and refuses a robot that is not compiled here.
  for (std::string& robot : game->robots) robot = choose_field({robot}, files).front();
  std::string error;
  std::optional<GameResult> result =
      options.processes ? play_game(*game, fast_program(), files, options.conditions, error)
                        : play_game_here(*game, load_robots({*game}, files), options.conditions, nullptr, error);
  if (!result) throw Refusal(error);
  std::printf("%s\n", result_line(*result).c_str());
  flush_output("the result");
  return 0;
}

// The report page, when one was asked for.
void write_html(const Options& options, ReportInput input) {
  if (options.html_folder.empty()) return;
  // The count of scheduled games is found by building the whole schedule again from the stored
  // setup.
  if (input.setup) {
    input.scheduled_games = static_cast<int>(
        make_schedule(input.setup->robots, input.setup->games_per_robot, input.setup->size, input.setup->seed)
            .size());
  }
  std::string problem = write_report(options.html_folder, input);
  if (!problem.empty()) throw Refusal(problem);
  std::printf("Report: %s/%s\n", options.html_folder.c_str(), kReportPage);
}

// The report of the league in the results file; nothing is played.
int run_report(const Options& options) {
  // Reads the whole results file into memory, unlike read_results_file, and refuses named robots
  // because nothing is played.
  if (!options.robots.empty()) throw Refusal("--html reports the games of " + options.results_file + " and plays none: name no robot");
  // A league's file grows by a line a game; this is room for millions.
  std::optional<std::string> text = files::read_file(options.results_file, kMostResults);
  if (!text) throw Refusal("cannot read " + options.results_file);
  if (text->size() > kMostResults) throw Refusal(options.results_file + " is too long to report");
  ResultsFile file = read_results(*text);
  // A file with results but no setup line is still reported; its starting ratings then come from
  // --ratings.
  if (!file.setup && file.results.empty()) throw Refusal(options.results_file + " holds no league");
  ReportInput input;
  input.setup = file.setup;
  input.start = file.setup ? file.setup->start : read_ratings(options.ratings_file);
  if (!file.setup) input.ratings_file = options.ratings_file;
  input.results = std::move(file.results);
  input.source = options.results_file;
  write_html(options, std::move(input));
  return 0;
}

// Rates a results file without playing it. The robots shown are those of the setup line, if any,
// together with every robot in any result, in std::set order.
int run_rate(const Options& options) {
  ResultsFile file = read_results_file(options.rate).file;
  Standings start = file.setup ? file.setup->start : read_ratings(options.ratings_file);
  std::set<std::string> shown;
  if (file.setup) shown.insert(file.setup->robots.begin(), file.setup->robots.end());
  for (const GameResult& result : file.results) shown.insert(result.game.robots.begin(), result.game.robots.end());
  Standings standings = rate_results(start, file.results);
  std::printf("%zu games rated\n", file.results.size());
  publish(options, standings, std::vector<std::string>(shown.begin(), shown.end()));
  // The ratings file is written only after the leaderboard files have been written.
  if (!options.ratings_file.empty()) write_file(options.ratings_file, ratings_json(standings));
  ReportInput input;
  input.setup = file.setup;
  input.start = std::move(start);
  if (!file.setup) input.ratings_file = options.ratings_file;
  input.results = std::move(file.results);
  input.source = options.rate;
  write_html(options, std::move(input));
  return 0;
}

int run_league(const Options& options) {
  // With --processes, fast is checked before the results file is touched.
  const std::string fast = options.processes ? fast_program() : std::string();
  std::vector<std::string> left_out;
  std::map<std::string, std::string> files = gather_robots(&left_out);
  for (const std::string& file : left_out) {
    std::fprintf(stderr, "%s: %s is left out: its name holds a blank or repeats another's\n",
                 program_name.c_str(), file.c_str());
  }
  LeagueSetup setup;
  std::vector<GameResult> results;
  std::vector<Game> schedule;
  ResultsRead before;
  // Resuming needs a setup line and every one of its robots still compiled. The schedule is
  // rebuilt from the stored seed, and a result line that fits no game of it is refused.
  if (options.resume) {
    if (!exists(options.results_file)) throw Refusal("nothing to resume: " + options.results_file + " holds no league");
    before = read_results_file(options.results_file);
    if (!before.file.setup) throw Refusal("nothing to resume: " + options.results_file + " holds no league");
    setup = *before.file.setup;
    results = before.file.results;
    for (const std::string& robot : setup.robots) {
      if (!files.count(robot)) throw Refusal("no compiled robot " + robot + " (" + robot + ".rac) in this folder");
    }
    schedule = make_schedule(setup.robots, setup.games_per_robot, setup.size, setup.seed);
    if (std::optional<std::string> foreign = foreign_result(before.file, schedule)) {
      throw Refusal(options.results_file + ": " + *foreign + "; remove that line, or start a new league");
    }
  } else {
    // A missing file or an empty ordinary file may be started on. Any non-empty ordinary file, and
    // anything lstat sees as not ordinary (a symbolic link included), is refused.
    struct stat info {};
    if (lstat(options.results_file.c_str(), &info) == 0 && (!S_ISREG(info.st_mode) || info.st_size > 0)) {
      throw Refusal(options.results_file + (S_ISREG(info.st_mode) ? " holds a league already: go on with --resume, or remove it"
                                                                  : " is not an ordinary file"));
    }
    setup = new_setup(options, files);
    // The setup line is written before any game, so --resume can find the league even if no result
    // follows.
    write_file(options.results_file, setup_line(setup) + "\n");
    schedule = make_schedule(setup.robots, setup.games_per_robot, setup.size, setup.seed);
  }
  clean_scratch();
  std::set<int> played;
  // Games are matched by number; to_play keeps the schedule's order without those already played.
  for (const GameResult& result : results) played.insert(result.game.number);
  std::vector<Game> to_play;
  for (const Game& game : schedule) {
    if (!played.count(game.number)) to_play.push_back(game);
  }
  const int jobs = options.jobs > 0 ? options.jobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  std::printf("League seed %llu: %zu robots, %d games each of %d, %zu games", static_cast<unsigned long long>(setup.seed),
              setup.robots.size(), setup.games_per_robot, setup.size, schedule.size());
  if (!played.empty()) std::printf(" (%zu played before)", played.size());
  std::printf(", %d at once\n", jobs);
  std::fflush(stdout);

  const int out = gf::open_for_appending(options.results_file.c_str());
  if (out < 0) throw Refusal("cannot write " + options.results_file + ": " + why(errno));
  // Mending happens after opening for appending, so results are appended directly after the mended
  // end.
  if (before.torn) {
    // A line cut short by a full disk or a kill: one that is whole but for
    // its line end gets it; any other goes, and its game is played again.
    const bool mended = before.torn_line_taken
                            ? gf::append_whole(out, "\n")
                            : ftruncate(out, static_cast<off_t>(before.whole_end)) == 0;
    if (!mended) {
      // errno is saved before close, which can change it.
      const int error = errno;
      close(out);
      throw Refusal("cannot mend the last line of " + options.results_file + ": " + why(error));
    }
  }
  const bool terminal = isatty(STDOUT_FILENO) != 0;
  const int total = static_cast<int>(schedule.size());
  int done = static_cast<int>(played.size());
  int failures = 0;
  auto started = std::chrono::steady_clock::now();
  // Only games of this run count toward the rate the progress bar shows.
  int done_at_start = done;
  // At a terminal, the bar is redrawn in place with a carriage return and erase-to-line-end.
  // Elsewhere each result gets a line of its own, and a null result prints nothing.
  auto show = [&](const GameResult* result) {
    if (terminal) {
      double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      std::printf("\r%s\033[K", progress_bar(done, total, done - done_at_start, seconds).c_str());
    } else if (result) {
      std::printf("%s\n", progress_line(result->game.number, done, total, scores_text(*result)).c_str());
    }
    std::fflush(stdout);
  };
  RunnerSetup runner;
  runner.jobs = jobs;
  runner.fast_program = fast;
  runner.files = files;
  runner.conditions = options.conditions;
  // A result that cannot be written ends the league at once: every game
  // written before stays whole, and --resume plays the rest.
  std::string write_failure;
  // Only results that reached the file are counted and rated, so the standings always match the
  // file. After the first write failure, later results are dropped.
  runner.finished = [&](const GameResult& result) {
    if (!write_failure.empty()) return;
    if (!gf::append_whole(out, result_line(result) + "\n")) {
      write_failure = "cannot write " + options.results_file + ": " + why(errno) + " (game " +
                      std::to_string(result.game.number) + " and those after it are not in it)";
      if (terminal) std::printf("\n");
      std::fflush(stdout);
      std::fprintf(stderr, "league: %s\n", write_failure.c_str());
      return;
    }
    results.push_back(result);
    ++done;
    show(&result);
  };
  // The runner is asked to stop as soon as a write has failed.
  runner.should_stop = [&] { return !write_failure.empty(); };
  runner.failed = [&](const Game& game, const std::string& error) {
    ++failures;
    if (terminal) std::printf("\n");
    std::fprintf(stderr, "%s: game %d not played: %s\n", program_name.c_str(), game.number,
                 error.c_str());
  };
  if (terminal) show(nullptr);
  RunEnd end = run_games(to_play, runner);
  // run_games has returned, so no callback can write to out any more.
  close(out);
  // A write failure ends the run before publishing, so the leaderboard never shows games that are
  // missing from the file.
  if (!write_failure.empty()) {
    std::printf("The league stopped after %d of %d games; league --resume plays the rest once %s can be written\n",
                done, total, options.results_file.c_str());
    return kLeagueFailed;
  }
  if (terminal) std::printf("\n");

  // Ratings start from the setup's starting ratings and include the results from before a resume.
  Standings standings = rate_results(setup.start, results);
  publish(options, standings, setup.robots);
  // Stopped by a signal, the exit status is kLeagueStoppedBase plus that signal, or plus SIGINT
  // when none is known; the ratings file is left unwritten.
  if (end == RunEnd::kStopped) {
    std::printf("\nStopped after %d of %d games; go on with: league --resume\n", done, total);
    const int signal_number = stopping_signal();
    return kLeagueStoppedBase + (signal_number > 0 ? signal_number : SIGINT);
  }
  if (failures > 0) {
    std::printf("\n%d games could not be played; league --resume plays them\n", failures);
    return kLeagueFailed;
  }
  // The ratings file is written only when every scheduled game has been played.
  if (!options.ratings_file.empty()) write_file(options.ratings_file, ratings_json(standings));
  return 0;
}

}  // namespace

// Sets up the options, settles the seed and game conditions, then runs one path. Refusals become
// kLeagueFailed after a message on standard error.
int league_main(int argc, char** argv) {
  Options options;
  CLI::App app;
  cli::set_up(app, "league", argc > 0 ? argv[0] : nullptr,
              "Rates compiled robots from many games played on every core.", "");
  std::uint64_t seed = 0;
  CLI::Option* seed_option = app.add_option("--seed", seed, "the seed of the schedule (default: GEARFRAY_SEED, else from the clock)");
  app.add_option("--games", options.games, "games each robot plays")->check(CLI::Range(1, 100000))->capture_default_str();
  app.add_option("--size", options.size, "robots in each game")->check(CLI::Range(kMinGameSize, kMaxGameSize))->capture_default_str();
  app.add_option("--jobs", options.jobs, "games at once (default: the number of cores)")->check(CLI::Range(1, 1024));
  app.add_flag("--processes", options.processes,
               "play each game by fast in a process of its own, as GNU parallel does, not on threads of this one");
  app.add_flag("--resume", options.resume, "go on with the league of the results file");
  app.add_option("--results", options.results_file, "the results file, one JSON line a game")->capture_default_str();
  app.add_option("--csv", options.csv_file, "the leaderboard as CSV")->capture_default_str();
  app.add_option("--json", options.json_file, "the leaderboard as JSON")->capture_default_str();
  app.add_option("--ratings", options.ratings_file, "ratings to start from, written again at the end");
  CLI::Option* plan = app.add_flag("--plan", options.plan, "write the schedule, one game a line");
  CLI::Option* play = app.add_option("--play-game", options.play_game, "play one game of a plan and print its result");
  CLI::Option* rate = app.add_option("--rate", options.rate, "the leaderboard of a file of results");
  CLI::Option* html = app.add_option("--html", options.html_folder,
                                     "write a report page, DIR/index.html, of the results (--rate's file, "
                                     "else --results'), and play nothing")
                          ->type_name("DIR");
  app.add_option("robots", options.robots, "the robots (default: every compiled robot here)");
  // These exclusions make at most one of --plan, --play-game and --rate usable at once, and --html
  // cannot join --plan, --play-game or --resume.
  plan->excludes(play)->excludes(rate);
  play->excludes(rate);
  html->excludes(plan)->excludes(play)->excludes("--resume");
  if (std::optional<int> status = cli::parse(app, argc, argv)) return *status;
  program_name = app.get_name();
  // --seed wins; otherwise a non-empty GEARFRAY_SEED is used; otherwise the seed is left empty for
  // the clock.
  if (seed_option->count() > 0) {
    options.seed = seed;
  } else if (const char* given = std::getenv("GEARFRAY_SEED"); given != nullptr && *given != '\0') {
    // The seed every program of the game takes, when --seed does not say.
    std::uint64_t value = 0;
    const char* end = given + std::strlen(given);
    // The whole text must be a number that fits in 64 bits: "12ab", "-1" and numbers past 2^64 - 1
    // are all rejected with a warning.
    const auto [stop, error] = std::from_chars(given, end, value);
    if (error == std::errc() && stop == end) {
      options.seed = value;
    } else {
      std::fprintf(stderr, "%s: GEARFRAY_SEED=%s is not a whole number; the seed comes from the clock\n",
                   program_name.c_str(), given);
    }
  }
  options.conditions = conditions_from_environment();
  // An empty line (the last line end of a plan file) is no game, and must
  // not be taken for no option at all.
  if (play->count() > 0 && !parse_plan_line(options.play_game)) {
    return cli::usage_error(app, "--play-game: not a whole game of a plan: '" + options.play_game + "'");
  }
  try {
    // The same order as in Options: --plan, then --play-game, then --rate, then --html, else a
    // league.
    if (options.plan) return run_plan(options);
    if (play->count() > 0) return run_play_game(options);
    if (!options.rate.empty()) return run_rate(options);
    if (!options.html_folder.empty()) return run_report(options);
    return run_league(options);
  } catch (const Refusal& refusal) {
    std::fprintf(stderr, "%s: %s\n", program_name.c_str(), refusal.what());
    return kLeagueFailed;
  }
}

}  // namespace gearfray::league
