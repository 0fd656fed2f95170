/*
 * Runs the challenge command: it finds the player's compiled robot in the current folder, copies
 * it and every compiled ladder rung into a scratch folder, plays a seeded set of duels against
 * each rung in parallel, and prints one row per rung as text or JSON. challenge_games builds the
 * schedule, and play_duels reports each finished or failed duel through callbacks that fill the
 * results and redraw a progress line. tally folds the results into rows, and table_text and
 * table_json render them using beats and highest_beaten. Any problem along the way throws Refusal,
 * which challenge_main catches, reports and turns into a failure status.
 */
#include "tools/challenge/challenge.h"

#include <stdlib.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "cli/options.h"
#include "files/any_case.h"
#include "files/ordinary_file.h"
#include "tools/challenge/duels.h"
#include "tools/challenge/ladder.h"
#include "tools/league/game.h"
#include "tools/league/progress.h"

namespace gearfray::challenge {

namespace {

namespace fs = std::filesystem;

// A compiled robot is read whole, up to this (far above what the
// compiler's limits let a robot be).
constexpr std::size_t kMaxRobot = std::size_t{64} << 20;

// Thrown for every condition that ends the command with a message to the player; challenge_main
// catches it as a std::exception, so other library exceptions end the same way.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Strips a trailing ".rac" in any letter case, so "ace.RAC" and "ace" both name robot "ace"; a
// name of exactly ".rac" or shorter is kept whole.
std::string without_rac(std::string name) {
  if (name.size() > 4 && files::same_letters(name.substr(name.size() - 4), ".rac"))
    name.resize(name.size() - 4);
  return name;
}

std::string read_robot(const std::string& file) {
  std::optional<std::string> bytes = files::read_file(file, kMaxRobot);
  // The size is checked again against kMaxRobot, so a robot that reaches the limit is refused
  // rather than run from a partial read.
  if (!bytes || bytes->size() > kMaxRobot) throw Refusal("cannot read " + file);
  return *bytes;
}

void write_robot(const std::string& file, const std::string& bytes) {
  if (!files::write_file(file, bytes)) throw Refusal("cannot write " + file);
}

// A scratch folder that goes with this object.
struct Scratch {
  std::string path;
  // mkdtemp replaces the XXXXXX in place with a unique suffix and creates the folder, so the
  // filled-in pattern becomes the path.
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "gearfray-challenge-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw Refusal(std::string("cannot make a scratch folder: ") + std::strerror(errno));
    path = pattern;
  }
  // Removes the folder and everything copied into it; errors are ignored so that a destructor
  // never throws during unwinding.
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  // Copying is deleted so that only one object ever removes the folder.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

struct Options {
  std::string robot;
  bool list = false;
  bool json = false;
  int games = kDuelsPerRung;
  std::uint64_t seed = kChallengeSeed;
  // Zero means that --jobs was not given; run_challenge then uses the core count.
  int jobs = 0;
};

int run_challenge(const Options& options, const Ladder& ladder) {
  const std::string wanted = without_rac(options.robot);
  // The file is looked up in any letter case, and the name as found on disk (minus .rac) is what
  // the table shows.
  const std::optional<std::string> file = files::find_any_case(wanted + ".rac");
  if (!file) {
    throw Refusal("no compiled robot " + wanted + " (" + wanted + ".rac) in this folder; compile it first with: gearfray compile " + wanted);
  }
  const std::string shown = without_rac(*file);
  const std::string robot_bytes = read_robot(*file);

  std::string error;
  // On success this yields a folder holding one NAME.rac per rung; on failure the reason arrives
  // in error.
  const std::optional<std::string> compiled = compiled_ladder(ladder, cache_root(), own_identity(), error);
  if (!compiled) throw Refusal(error);

  // Declared before the duels are played, so the folder lives until run_challenge returns and is
  // removed on every exit, including a throw.
  Scratch scratch;
  // If the robot shares a rung's name in any case, it plays under a substitute, so the tallies
  // below key on this name and not on shown.
  const std::string robot = playing_name(shown, ladder.rungs);
  DuelSetup setup;
  setup.folder = scratch.path;
  setup.files[robot] = robot + ".rac";
  write_robot(scratch.path + "/" + robot + ".rac", robot_bytes);
  for (const std::string& rung : ladder.rungs) {
    setup.files[rung] = rung + ".rac";
    write_robot(scratch.path + "/" + rung + ".rac", read_robot(*compiled + "/" + rung + ".rac"));
  }
  // hardware_concurrency may report 0 when unknown, hence the floor of 1.
  setup.jobs = options.jobs > 0 ? options.jobs
                                : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));

  const std::vector<league::Game> games = challenge_games(robot, ladder.rungs, options.games, options.seed);
  // The progress bar is drawn only on a terminal, so redirected stderr receives only failure and
  // stop messages.
  const bool terminal = isatty(STDERR_FILENO) != 0;
  const auto started = std::chrono::steady_clock::now();
  const int total = static_cast<int>(games.size());
  std::vector<league::GameResult> results;
  int failures = 0;
  auto show = [&] {
    if (!terminal) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const int done = static_cast<int>(results.size());
    // The \r returns to the line start and \033[K clears what remains of it, so each redraw
    // replaces the last bar in place.
    std::fprintf(stderr, "\r%s\033[K", league::progress_bar(done, total, done, seconds).c_str());
    std::fflush(stderr);
  };
  // Both callbacks capture results, failures and the progress state by reference, and they must
  // not be called after run_challenge returns.
  setup.finished = [&](const league::GameResult& result) {
    results.push_back(result);
    show();
  };
  setup.failed = [&](const league::Game& game, const std::string& why) {
    ++failures;
    // A newline first leaves the progress bar on its own line, so the failure message does not
    // overwrite it.
    if (terminal) std::fprintf(stderr, "\n");
    std::fprintf(stderr, "challenge: duel %d not played: %s\n", game.number, why.c_str());
  };
  show();
  // False means that play_duels stopped before every duel was played; the table below still covers
  // the duels that finished.
  const bool all = play_duels(games, setup);
  if (terminal) std::fprintf(stderr, "\r\033[K");

  const std::vector<RungResult> table = tally(robot, ladder.rungs, results);
  const std::string text = options.json ? table_json(shown, table, options.games, options.seed)
                                        : table_text(shown, table, options.games, options.seed);
  std::fputs(text.c_str(), stdout);
  // The partial table is printed before the failure status, so a stopped run still shows its
  // figures.
  if (!all) {
    std::fprintf(stderr, "challenge: stopped after %zu of %d duels\n", results.size(), total);
    return cli::kFailed;
  }
  return failures > 0 ? cli::kFailed : cli::kDone;
}

}  // namespace

// Example: rungs {LOW, HIGH} with 3 duels give games 1 to 6; LOW takes seeds game_seed(seed, 1..3)
// and HIGH takes the same three, and the robot is listed first in duels 0 and 2 of each rung.
std::vector<league::Game> challenge_games(const std::string& robot,
                                          const std::vector<std::string>& rungs, int duels,
                                          std::uint64_t seed) {
  std::vector<league::Game> games;
  int number = 0;
  for (const std::string& rung : rungs) {
    for (int duel = 0; duel < duels; ++duel) {
      league::Game game;
      game.number = ++number;
      game.seed = league::game_seed(seed, duel + 1);
      game.robots = duel % 2 == 0 ? std::vector<std::string>{robot, rung}
                                  : std::vector<std::string>{rung, robot};
      games.push_back(std::move(game));
    }
  }
  return games;
}

// Uses 2 * wins > duels to avoid integer division: 11 of 20 gives 22 > 20 and is beaten, 10 of 20
// gives 20 > 20 and is not.
bool beats(const RungResult& result) { return result.duels > 0 && 2 * result.wins > result.duels; }

std::vector<RungResult> tally(const std::string& robot, const std::vector<std::string>& rungs,
                              const std::vector<league::GameResult>& results) {
  std::vector<RungResult> table;
  // Maps each rung's exact name to its row; matching is case-sensitive here, unlike playing_name.
  std::map<std::string, std::size_t> row_of;
  for (const std::string& rung : rungs) {
    row_of[rung] = table.size();
    // Rung numbers follow ladder order from 1, so rung k sits at index k - 1, which table_text and
    // table_json rely on.
    table.push_back(RungResult{static_cast<int>(table.size()) + 1, rung});
  }
  for (const league::GameResult& result : results) {
    // Only two-robot games with two scores are counted; anything else is skipped silently.
    if (result.game.robots.size() != 2 || result.points.size() != 2) continue;
    // If the robot is not first it is assumed second; the check two lines down drops games that do
    // not contain it at all.
    const std::size_t mine = result.game.robots[0] == robot ? 0 : 1;
    const std::size_t theirs = 1 - mine;
    if (result.game.robots[mine] != robot) continue;
    auto row = row_of.find(result.game.robots[theirs]);
    // Games against a name that is not a rung are left out of every row.
    if (row == row_of.end()) continue;
    RungResult& entry = table[row->second];
    ++entry.duels;
    entry.points += result.points[mine];
    entry.rung_points += result.points[theirs];
    // A draw counts as a duel and adds points, but it is neither a win nor a loss. Example: {LOW,
    // MINE} with points {0, 1} gives mine = 1, so LOW gets one duel, one point for the robot, none
    // for the rung, and a win.
    if (result.points[mine] > result.points[theirs]) ++entry.wins;
    if (result.points[mine] < result.points[theirs]) ++entry.losses;
  }
  return table;
}

// Scans every row rather than stopping at the first unbeaten rung, so a beaten rung 3 counts even
// when rung 2 is not beaten.
int highest_beaten(const std::vector<RungResult>& table) {
  int highest = 0;
  for (const RungResult& row : table) {
    if (beats(row)) highest = std::max(highest, row.rung);
  }
  return highest;
}

std::string table_text(const std::string& shown, const std::vector<RungResult>& table, int duels,
                       std::uint64_t seed) {
  std::string text = shown + " against the ladder: " + std::to_string(duels) +
                     " duels a rung, seed " + std::to_string(seed) + "\n\n";
  // Each row is formatted into this buffer; snprintf cuts anything longer than 159 characters.
  char line[160];
  std::snprintf(line, sizeof line, "%4s  %-8s  %5s  %5s  %6s  %6s  %11s\n", "rung", "robot", "duels",
                "wins", "losses", "points", "rung points");
  text += line;
  for (const RungResult& row : table) {
    std::snprintf(line, sizeof line, "%4d  %-8s  %5d  %5d  %6d  %6d  %11d%s\n", row.rung,
                  row.name.c_str(), row.duels, row.wins, row.losses, row.points, row.rung_points,
                  beats(row) ? "  beaten" : "");
    text += line;
  }
  const int highest = highest_beaten(table);
  text += "\n";
  if (highest == 0) {
    text += shown + " beats no rung yet.\n";
  } else {
    // Looks the row up by position, which holds because tally numbers the rows 1, 2, ... in order.
    const RungResult& row = table[static_cast<std::size_t>(highest - 1)];
    text += "The highest rung " + shown + " beats: " + std::to_string(highest) + " of " +
            std::to_string(table.size()) + ", " + row.name + " (" + std::to_string(row.wins) +
            " of " + std::to_string(row.duels) + " duels won).\n";
  }
  return text;
}

std::string table_json(const std::string& shown, const std::vector<RungResult>& table, int duels,
                       std::uint64_t seed) {
  // ordered_json keeps keys in insertion order, so the output reads in the same order as the text
  // table.
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const RungResult& row : table) {
    rows.push_back({{"rung", row.rung},
                    {"name", row.name},
                    {"duels", row.duels},
                    {"wins", row.wins},
                    {"losses", row.losses},
                    {"points", row.points},
                    {"rung_points", row.rung_points},
                    {"beaten", beats(row)}});
  }
  const int highest = highest_beaten(table);
  nlohmann::ordered_json json = {
      {"robot", shown},
      {"seed", seed},
      {"duels_per_rung", duels},
      {"rungs", rows},
      {"highest_beaten", highest == 0 ? nlohmann::ordered_json(nullptr)
                                      : nlohmann::ordered_json(table[static_cast<std::size_t>(highest - 1)].name)},
      {"highest_beaten_rung", highest}};
  return json.dump(2) + "\n";
}

// Candidates are tried in the order PLAYER, PLAYER1, PLAYER2, and so on, each compared to the
// rungs in any letter case. Example: with rungs {SPINNER, PLAYER}, "spinner" is taken, PLAYER is
// taken, so the robot plays as PLAYER1.
std::string playing_name(const std::string& robot, const std::vector<std::string>& rungs) {
  auto taken = [&](const std::string& name) {
    return std::any_of(rungs.begin(), rungs.end(),
                       [&](const std::string& rung) { return files::same_letters(rung, name); });
  };
  if (!taken(robot)) return robot;
  // Ends because the rung list is finite and each candidate name differs from the ones before it.
  for (int n = 0;; ++n) {
    const std::string name = n == 0 ? "PLAYER" : "PLAYER" + std::to_string(n);
    if (!taken(name)) return name;
  }
}

int challenge_main(int argc, char** argv) {
  Options options;
  CLI::App app;
  cli::set_up(app, "challenge", argc > 0 ? argv[0] : nullptr,
              "Plays the compiled robot NAME of this folder against every rung of the\n"
              "ladder, the sample robots of rising strength, in seeded duels on every\n"
              "core, and shows how far up it gets.",
              "");
  app.add_option("NAME", options.robot, "The compiled robot NAME (NAME.rac here)")->type_name("");
  app.add_flag("--list", options.list, "Print the rungs, weakest first, one a line");
  app.add_flag("--json", options.json, "The table as JSON");
  app.add_option("--games", options.games, "Duels against each rung")
      ->check(CLI::Range(1, 10000))
      ->capture_default_str();
  // --jobs has no default string because its zero default means "one per core" and would fail the
  // 1 to 1024 range check.
  app.add_option("--seed", options.seed, "The seed of the duels")->capture_default_str();
  app.add_option("--jobs", options.jobs, "Duels at once (default: the number of cores)")
      ->check(CLI::Range(1, 1024));
  // A status comes back when parsing already decided the exit, for example after help or a bad
  // option.
  if (std::optional<int> status = cli::parse(app, argc, argv)) return *status;
  if (!options.list && options.robot.empty()) return cli::usage_error(app, "name the robot to challenge the ladder with");
  // --list and NAME rule each other out: exactly one of the two must be given.
  if (options.list && !options.robot.empty()) return cli::usage_error(app, "--list takes no robot");
  try {
    std::string error;
    // The ladder is read even for --list, so a broken ladder file is reported in both modes.
    const std::optional<Ladder> ladder = read_ladder(ladder_folder(), error);
    if (!ladder) throw Refusal(error);
    if (options.list) {
      for (const std::string& rung : ladder->rungs) std::printf("%s\n", rung.c_str());
      return cli::kDone;
    }
    return run_challenge(options, *ladder);
  } catch (const std::exception& refusal) {
    cli::report(app, refusal.what());
    return cli::kFailed;
  }
}

}  // namespace gearfray::challenge
