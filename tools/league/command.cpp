/*
 * Runs the league program: league_main reads the command line into Options, settles the seed
 * (--seed, else a valid GEARFRAY_SEED, else the clock) and runs exactly one mode: plan, play one
 * game, rate a results file, or play a whole league. A league writes a setup line to the results
 * file before any game, then appends one result line per finished game. That lets --resume rebuild
 * the same schedule from the saved seed and play only the games without a result. Any Refusal
 * thrown on the way ends the program with its message and kLeagueFailed.
 */
#include "tools/league/command.h"

#include <unistd.h>

#include <csignal>
#include <charconv>
#include <cstring>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "arena/random.h"
#include "cli/options.h"
#include "tools/league/game.h"
#include "tools/league/progress.h"
#include "tools/league/results.h"
#include "tools/league/runner.h"
#include "tools/league/schedule.h"
#include "tools/league/standings.h"

namespace gearfray::league {

namespace cli = gearfray::cli;

namespace {

namespace fs = std::filesystem;

// Filled by league_main; seed stays empty unless --seed or a valid GEARFRAY_SEED gives one, and
// new_setup then draws it from the clock. An empty play_game or rate means that mode was not asked
// for.
struct Options {
  std::optional<std::uint64_t> seed;
  int games = 20;
  int size = kMaxGameSize;
  int jobs = 0;
  bool resume = false;
  std::string results_file = "league.jsonl";
  std::string csv_file = "league.csv";
  std::string json_file = "league.json";
  std::string ratings_file;
  bool plan = false;
  std::string play_game;
  std::string rate;
  std::vector<std::string> robots;
};

// "gearfray league": how the program names itself in its messages.
std::string program_name = "gearfray league";

// A failure that ends the program with its message.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Casting through unsigned char keeps tolower defined for bytes above 127; used to match robot
// names in any letter case.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// nullopt only when the file cannot be opened; an existing empty file gives an empty string.
std::optional<std::string> read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& name, const std::string& text) {
  // Written beside and renamed over, so that a reader never sees half.
  std::string part = name + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    // The stream's state after the flush shows whether any part of the text failed to be written.
    if (!out) throw Refusal("cannot write " + name);
  }
  std::error_code failure;
  // fs::rename replaces a file already of that name; the error-code form reports failure without
  // throwing, so it becomes a Refusal with the reason.
  fs::rename(part, name, failure);
  if (failure) throw Refusal("cannot write " + name + ": " + failure.message());
}

// The clock's nanosecond count passed through arena::mix64; used only when neither --seed nor
// GEARFRAY_SEED gave a seed.
std::uint64_t clock_seed() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return arena::mix64(static_cast<std::uint64_t>(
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
  // Each name is matched against the folder's robots ignoring case, and the folder's own spelling
  // enters the field: "tank" and "Tank" both find TANK, so naming both is refused as a duplicate.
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
  // Sorted so that named robots come in name order too, as the gathered ones do from the map.
  std::sort(field.begin(), field.end());
  return field;
}

// No ratings file given, or none there yet, starts from empty standings; a file that exists but
// does not parse is refused rather than ignored.
Standings read_ratings(const std::string& name) {
  if (name.empty() || !fs::exists(name)) return {};
  std::optional<std::string> text = read_file(name);
  std::optional<Standings> ratings = text ? parse_ratings(*text) : std::nullopt;
  if (!ratings) throw Refusal(name + " is no ratings file");
  return *ratings;
}

LeagueSetup new_setup(const Options& options, const std::map<std::string, std::string>& files) {
  LeagueSetup setup;
  setup.seed = options.seed ? *options.seed : clock_seed();
  setup.games_per_robot = options.games;
  setup.size = options.size;
  setup.robots = choose_field(options.robots, files);
  // With --size 4 and three robots this reads "games of 4 need at least 4 robots; there are 3".
  if (static_cast<int>(setup.robots.size()) < setup.size) {
    throw Refusal("games of " + std::to_string(setup.size) + " need at least " +
                  std::to_string(setup.size) + " robots; there are " +
                  std::to_string(setup.robots.size()));
  }
  setup.start = read_ratings(options.ratings_file);
  return setup;
}

std::string scores_text(const GameResult& result) {
  std::string text;
  // points[i] belongs to game.robots[i], giving e.g. "TANK 3, WALL 1".
  for (std::size_t i = 0; i < result.points.size(); ++i) {
    text += (i ? ", " : "") + result.game.robots[i] + " " + std::to_string(result.points[i]);
  }
  return text;
}

// Shows the leaderboard and writes it as CSV and JSON.
void publish(const Options& options, const Standings& standings, const std::vector<std::string>& shown) {
  // The printed leaderboard and both files come from the same rows.
  std::vector<LeaderboardRow> rows = leaderboard(standings, shown);
  std::printf("\n%s", leaderboard_text(rows).c_str());
  write_file(options.csv_file, leaderboard_csv(rows));
  write_file(options.json_file, leaderboard_json(rows));
}

// The arena program that plays the games, from the companion folder.
std::string fast_program() {
  std::string program = companion_folder() + "/fast";
  // Checked before anything is played, so a missing program is refused once instead of failing
  // every game.
  if (access(program.c_str(), X_OK) != 0) throw Refusal("cannot run " + program + ": set GEARFRAY_TOOLS to the folder of fast");
  return program;
}

int run_plan(const Options& options) {
  LeagueSetup setup = new_setup(options, gather_robots());
  // The seed goes to standard error so that standard output holds only plan lines, one per game,
  // for --play-game to read back.
  std::fprintf(stderr, "League seed %llu\n", static_cast<unsigned long long>(setup.seed));
  for (const Game& game : make_schedule(setup.robots, setup.games_per_robot, setup.size, setup.seed)) {
    std::printf("%s\n", plan_line(game).c_str());
  }
  return 0;
}

int run_play_game(const Options& options) {
  std::optional<Game> game = parse_plan_line(options.play_game);
  if (!game) throw Refusal("not a game of a plan: " + options.play_game);
  std::map<std::string, std::string> files = gather_robots();
  // Each robot of the line is matched to the folder as choose_field matches it, ignoring case; one
  // missing from the folder is refused.
  for (std::string& robot : game->robots) robot = choose_field({robot}, files).front();
  std::string error;
  std::optional<GameResult> result = play_game(*game, fast_program(), files, error);
  if (!result) throw Refusal(error);
  std::printf("%s\n", result_line(*result).c_str());
  return 0;
}

int run_rate(const Options& options) {
  std::optional<std::string> text = read_file(options.rate);
  if (!text) throw Refusal("cannot read " + options.rate);
  ResultsFile file = read_results(*text);
  // A results file with a setup line starts from the ratings it began with; without one, the
  // --ratings file is the start.
  Standings start = file.setup ? file.setup->start : read_ratings(options.ratings_file);
  std::set<std::string> shown;
  // The setup's robots are shown even if they played no game; the set drops duplicates and keeps
  // name order.
  if (file.setup) shown.insert(file.setup->robots.begin(), file.setup->robots.end());
  for (const GameResult& result : file.results) shown.insert(result.game.robots.begin(), result.game.robots.end());
  Standings standings = rate_results(start, file.results);
  std::printf("%zu games rated\n", file.results.size());
  publish(options, standings, std::vector<std::string>(shown.begin(), shown.end()));
  if (!options.ratings_file.empty()) write_file(options.ratings_file, ratings_json(standings));
  return 0;
}

int run_league(const Options& options) {
  const std::string fast = fast_program();
  std::vector<std::string> left_out;
  std::map<std::string, std::string> files = gather_robots(&left_out);
  for (const std::string& file : left_out) {
    std::fprintf(stderr, "%s: %s is left out: its name holds a blank or repeats another's\n",
                 program_name.c_str(), file.c_str());
  }
  LeagueSetup setup;
  std::vector<GameResult> results;
  if (options.resume) {
    std::optional<std::string> text = read_file(options.results_file);
    ResultsFile file = text ? read_results(*text) : ResultsFile{};
    if (!file.setup) throw Refusal("nothing to resume: " + options.results_file + " holds no league");
    setup = *file.setup;
    results = file.results;
    for (const std::string& robot : setup.robots) {
      if (!files.count(robot)) throw Refusal("no compiled robot " + robot + " (" + robot + ".rac) in this folder");
    }
  } else {
    // A fresh league refuses a results file that already holds anything, so that lines of another
    // seed are never mixed into it.
    if (fs::exists(options.results_file) && fs::file_size(options.results_file) > 0) {
      throw Refusal(options.results_file + " holds a league already: go on with --resume, or remove it");
    }
    setup = new_setup(options, files);
    // Written alone before any game, so that --resume finds the seed and field even if no game
    // finishes.
    write_file(options.results_file, setup_line(setup) + "\n");
  }
  // Rebuilt from the saved seed, so game numbers match the file: a 40-game schedule with 12
  // results on file leaves 28 to play.
  std::vector<Game> schedule = make_schedule(setup.robots, setup.games_per_robot, setup.size, setup.seed);
  std::set<int> played;
  for (const GameResult& result : results) played.insert(result.game.number);
  std::vector<Game> to_play;
  for (const Game& game : schedule) {
    if (!played.count(game.number)) to_play.push_back(game);
  }
  // hardware_concurrency may report 0; max keeps at least one job.
  const int jobs = options.jobs > 0 ? options.jobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  std::printf("League seed %llu: %zu robots, %d games each of %d, %zu games", static_cast<unsigned long long>(setup.seed),
              setup.robots.size(), setup.games_per_robot, setup.size, schedule.size());
  if (!played.empty()) std::printf(" (%zu played before)", played.size());
  std::printf(", %d at once\n", jobs);
  std::fflush(stdout);

  // Opened for appending after the setup line; each result line is flushed as it arrives so that a
  // later --resume finds it.
  std::FILE* out = std::fopen(options.results_file.c_str(), "a");
  if (out == nullptr) throw Refusal("cannot write " + options.results_file);
  const bool terminal = isatty(STDOUT_FILENO) != 0;
  const int total = static_cast<int>(schedule.size());
  int done = static_cast<int>(played.size());
  int failures = 0;
  auto started = std::chrono::steady_clock::now();
  int done_at_start = done;
  // On a terminal the bar is rewritten in place (\r, then \033[K clearing the rest of the line),
  // and its speed counts only this run's games; elsewhere a line per finished game, and nothing
  // for the first call without a result.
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
  // run_games calls this from its own loop, so the captured counters and file need no lock; the
  // line is written before the game is counted.
  runner.finished = [&](const GameResult& result) {
    std::fprintf(out, "%s\n", result_line(result).c_str());
    std::fflush(out);
    results.push_back(result);
    ++done;
    show(&result);
  };
  runner.failed = [&](const Game& game, const std::string& error) {
    ++failures;
    // Ends the progress bar's line so the message starts on a line of its own.
    if (terminal) std::printf("\n");
    std::fprintf(stderr, "%s: game %d not played: %s\n", program_name.c_str(), game.number,
                 error.c_str());
  };
  if (terminal) show(nullptr);
  RunEnd end = run_games(to_play, runner);
  std::fclose(out);
  if (terminal) std::printf("\n");

  // Rated and published even after a stop or failures, from the setup's starting ratings plus
  // every result, old and new.
  Standings standings = rate_results(setup.start, results);
  publish(options, standings, setup.robots);
  if (end == RunEnd::kStopped) {
    std::printf("\nStopped after %d of %d games; go on with: league --resume\n", done, total);
    const int signal_number = stopping_signal();
    // The exit status adds the stopping signal to kLeagueStoppedBase, taking SIGINT when no signal
    // is known.
    return kLeagueStoppedBase + (signal_number > 0 ? signal_number : SIGINT);
  }
  if (failures > 0) {
    std::printf("\n%d games could not be played; league --resume plays them\n", failures);
    return kLeagueFailed;
  }
  // Reached only when every game was played; stopped or failed runs return before the ratings file
  // is rewritten.
  if (!options.ratings_file.empty()) write_file(options.ratings_file, ratings_json(standings));
  return 0;
}

}  // namespace

int league_main(int argc, char** argv) {
  Options options;
  CLI::App app;
  cli::set_up(app, "league", argc > 0 ? argv[0] : nullptr,
              "Rates compiled robots from many games played by fast, on every core.", "");
  std::uint64_t seed = 0;
  // Read into a separate variable so that count() tells whether --seed was given at all; 0 is a
  // valid seed.
  CLI::Option* seed_option = app.add_option("--seed", seed, "the seed of the schedule (default: GEARFRAY_SEED, else from the clock)");
  app.add_option("--games", options.games, "games each robot plays")->check(CLI::Range(1, 100000))->capture_default_str();
  app.add_option("--size", options.size, "robots in each game")->check(CLI::Range(kMinGameSize, kMaxGameSize))->capture_default_str();
  app.add_option("--jobs", options.jobs, "games at once (default: the number of cores)")->check(CLI::Range(1, 1024));
  app.add_flag("--resume", options.resume, "go on with the league of the results file");
  app.add_option("--results", options.results_file, "the results file, one JSON line a game")->capture_default_str();
  app.add_option("--csv", options.csv_file, "the leaderboard as CSV")->capture_default_str();
  app.add_option("--json", options.json_file, "the leaderboard as JSON")->capture_default_str();
  app.add_option("--ratings", options.ratings_file, "ratings to start from, written again at the end");
  CLI::Option* plan = app.add_flag("--plan", options.plan, "write the schedule, one game a line");
  CLI::Option* play = app.add_option("--play-game", options.play_game, "play one game of a plan and print its result");
  CLI::Option* rate = app.add_option("--rate", options.rate, "the leaderboard of a file of results");
  app.add_option("robots", options.robots, "the robots (default: every compiled robot here)");
  // --plan, --play-game and --rate exclude one another; when none is given, a league is played.
  plan->excludes(play)->excludes(rate);
  play->excludes(rate);
  if (std::optional<int> status = cli::parse(app, argc, argv)) return *status;
  program_name = app.get_name();
  if (seed_option->count() > 0) {
    options.seed = seed;
  } else if (const char* given = std::getenv("GEARFRAY_SEED"); given != nullptr && *given != '\0') {
    // The seed every program of the game takes, when --seed does not say.
    std::uint64_t value = 0;
    const char* end = given + std::strlen(given);
    // The whole text must be a number: "12x", " 12", "-5" or a value beyond 64 bits all fall back
    // to the clock with a warning.
    const auto [stop, error] = std::from_chars(given, end, value);
    if (error == std::errc() && stop == end) {
      options.seed = value;
    } else {
      std::fprintf(stderr, "%s: GEARFRAY_SEED=%s is not a whole number; the seed comes from the clock\n",
                   program_name.c_str(), given);
    }
  }
  // Only a Refusal is turned into a message and kLeagueFailed here; other exceptions pass on.
  try {
    if (options.plan) return run_plan(options);
    if (!options.play_game.empty()) return run_play_game(options);
    if (!options.rate.empty()) return run_rate(options);
    return run_league(options);
  } catch (const Refusal& refusal) {
    std::fprintf(stderr, "%s: %s\n", program_name.c_str(), refusal.what());
    return kLeagueFailed;
  }
}

}  // namespace gearfray::league
