/*
 * Runs the challenge command. It finds the player's compiled robot in the current folder and gets
 * the compiled ladder from the cache, building it first if needed. It copies every robot into a
 * scratch folder and plays the seeded duels there through play_duels. A callback collects each
 * finished game as it arrives, and tally then turns them into one row per rung, which table_text
 * or table_json prints. challenge_games, tally, beats, highest_beaten, the table writers and
 * playing_name share no state, and run_challenge calls them in that order. challenge_main parses
 * the command line, reads the ladder and turns any exception into a reported failure.
 */
#include "programs/challenge/challenge.h"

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
#include "programs/challenge/duels.h"
#include "programs/challenge/ladder.h"
#include "programs/league/game.h"
#include "programs/league/progress.h"

namespace gearfray::challenge {

namespace {

namespace fs = std::filesystem;

// A compiled robot is read whole, up to this (far above what the
// compiler's limits let a robot be).
constexpr std::size_t kMaxRobot = std::size_t{64} << 20;

// Any error that stops the challenge; challenge_main catches it with every other std::exception
// and reports its message as the command's failure.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Drops a trailing .rac in any letter case, so "Bot.RAC" shows as "Bot"; a name that is just
// ".rac" is kept, since the size must exceed 4.
std::string without_rac(std::string name) {
  if (name.size() > 4 && files::same_letters(name.substr(name.size() - 4), ".rac"))
    name.resize(name.size() - 4);
  return name;
}

std::string read_robot(const std::string& file) {
  std::optional<std::string> bytes = files::read_file(file, kMaxRobot);
  // A failed read and a result longer than kMaxRobot are both refused, naming the file.
  if (!bytes || bytes->size() > kMaxRobot) throw Refusal("cannot read " + file);
  return *bytes;
}

void write_robot(const std::string& file, const std::string& bytes) {
  if (!files::write_file(file, bytes)) throw Refusal("cannot write " + file);
}

// A scratch folder that goes with this object.
struct Scratch {
  std::string path;
  // mkdtemp fills in the six X's in place and creates the folder, which is why pattern is a
  // std::string whose data() is writable.
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "gearfray-challenge-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw Refusal(std::string("cannot make a scratch folder: ") + std::strerror(errno));
    path = pattern;
  }
  // Removal errors are swallowed so the destructor never throws; it runs while a Refusal unwinds
  // run_challenge.
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  // Copying is deleted, since two copies would each remove the same folder.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

// Command-line values; games, matches and seed start from the header's defaults, and jobs 0 means
// one job per core (see run_challenge).
struct Options {
  std::string robot;
  bool list = false;
  bool json = false;
  int games = kDuelsPerRung;
  int matches = kMatchesPerDuel;
  std::uint64_t seed = kChallengeSeed;
  int jobs = 0;
};

// The robot and the compiled ladder are found before the scratch folder exists, so a missing file
// fails without creating anything. Every robot is then copied into the scratch folder because
// play_duels runs the games from there.
int run_challenge(const Options& options, const Ladder& ladder) {
  // NAME, NAME.rac and NAME.RBC (as tab completion gives them) all name the robot NAME.
  const std::string wanted = cli::robot_argument(options.robot);
  // The file may be in any letter case; shown keeps the case found on disk, minus .rac, for the
  // table's heading.
  const std::optional<std::string> file = files::find_any_case(wanted + ".rac");
  if (!file) {
    throw Refusal("no compiled robot " + wanted + " (" + wanted + ".rac) in this folder; compile it first with: gearfray compile " + wanted);
  }
  const std::string shown = without_rac(*file);
  const std::string robot_bytes = read_robot(*file);

  std::string error;
  // Yields the cached folder of RUNG.rac files. It is reused when the key (from the ladder's
  // sources and this program's own bytes) matches an earlier build, and compiled otherwise.
  const std::optional<std::string> compiled = compiled_ladder(ladder, cache_root(), own_identity(), error);
  if (!compiled) throw Refusal(error);

  Scratch scratch;
  // A player's "spinner" against a rung SPINNER plays as PLAYER, or as PLAYER1, PLAYER2 and so on
  // when those are rungs too.
  const std::string robot = playing_name(shown, ladder.rungs);
  DuelSetup setup;
  setup.folder = scratch.path;
  // Each name maps to its file inside setup.folder; the robot's copy is written under the playing
  // name, not the player's file name.
  setup.files[robot] = robot + ".rac";
  write_robot(scratch.path + "/" + robot + ".rac", robot_bytes);
  for (const std::string& rung : ladder.rungs) {
    setup.files[rung] = rung + ".rac";
    write_robot(scratch.path + "/" + rung + ".rac", read_robot(*compiled + "/" + rung + ".rac"));
  }
  setup.matches = options.matches;
  // hardware_concurrency may report 0; max keeps at least one job.
  setup.jobs = options.jobs > 0 ? options.jobs
                                : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));

  const std::vector<league::Game> games =
      challenge_games(robot, ladder.rungs, options.games, options.seed, ladder.teams);
  // The progress bar is drawn only when stderr is a terminal, so piped output carries just the
  // failure lines.
  const bool terminal = isatty(STDERR_FILENO) != 0;
  const auto started = std::chrono::steady_clock::now();
  const int total = static_cast<int>(games.size());
  std::vector<league::GameResult> results;
  int failures = 0;
  // Redraws one line in place: \r returns to the line's start and \033[K clears whatever a longer
  // earlier bar left behind.
  auto show = [&] {
    if (!terminal) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const int done = static_cast<int>(results.size());
    std::fprintf(stderr, "\r%s\033[K", league::progress_bar(done, total, done, seconds).c_str());
    std::fflush(stderr);
  };
  // The runner calls this for each finished game; results is captured by reference and read after
  // play_duels returns.
  setup.finished = [&](const league::GameResult& result) {
    results.push_back(result);
    show();
  };
  // A duel that could not be played is counted and reported on its own line; the newline first
  // moves off the progress bar so the message is not written over it.
  setup.failed = [&](const league::Game& game, const std::string& why) {
    ++failures;
    if (terminal) std::fprintf(stderr, "\n");
    std::fprintf(stderr, "challenge: duel %d not played: %s\n", game.number, why.c_str());
  };
  // Draws the bar at 0 of total before any duel finishes.
  show();
  const bool all = play_duels(games, setup);
  // Clears the bar's line so the table starts on a clean line.
  if (terminal) std::fprintf(stderr, "\r\033[K");

  // tally matches the games by the playing name, while the table shows the player's name.
  const std::vector<RungResult> table = tally(robot, ladder.rungs, results, ladder.teams);
  const DuelTerms terms{options.games, options.matches, options.seed};
  const std::string text = options.json ? table_json(shown, table, terms) : table_text(shown, table, terms);
  std::fputs(text.c_str(), stdout);
  // When play stopped early, the partial table is still printed and the exit status is then a
  // failure.
  if (!all) {
    std::fprintf(stderr, "challenge: stopped after %zu of %d duels\n", results.size(), total);
    return cli::kFailed;
  }
  // Every duel ran, but any duel that failed to play also makes the status a failure.
  return failures > 0 ? cli::kFailed : cli::kDone;
}

}  // namespace

namespace {

// Exact string match: the teams list holds the same spellings as the rungs list it was parsed
// with.
bool is_team(const std::string& rung, const std::vector<std::string>& teams) {
  return std::find(teams.begin(), teams.end(), rung) != teams.end();
}

}  // namespace

// Game numbers run on across rungs: with two rungs of three duels, the first gets games 1 to 3 and
// the second 4 to 6.
std::vector<league::Game> challenge_games(const std::string& robot,
                                          const std::vector<std::string>& rungs, int duels,
                                          std::uint64_t seed, const std::vector<std::string>& teams) {
  std::vector<league::Game> games;
  int number = 0;
  for (const std::string& rung : rungs) {
    // A team rung doubles both sides alike, so the two sides stay equal in size.
    const std::size_t copies = is_team(rung, teams) ? kTeamCopies : 1;
    const std::vector<std::string> mine(copies, robot);
    const std::vector<std::string> theirs(copies, rung);
    for (int duel = 0; duel < duels; ++duel) {
      league::Game game;
      game.number = ++number;
      // duel + 1 restarts from 1 for each rung, independent of the running game number, which is
      // what makes the seeds agree across rungs.
      game.seed = league::game_seed(seed, duel + 1);
      // Even duels (0, 2, ...) put the robot's side first and odd ones the rung's, so the starting
      // places alternate.
      const std::vector<std::string>& first = duel % 2 == 0 ? mine : theirs;
      const std::vector<std::string>& second = duel % 2 == 0 ? theirs : mine;
      game.robots = first;
      game.robots.insert(game.robots.end(), second.begin(), second.end());
      games.push_back(std::move(game));
    }
  }
  return games;
}

// Integer form of more than half: 11 of 20 gives 22 > 20, beaten; 10 of 20 gives 20, not beaten; a
// rung with no duels is never beaten.
bool beats(const RungResult& result) { return result.duels > 0 && 2 * result.wins > result.duels; }

// Builds one zeroed row per rung in ladder order, indexed by name through row_of, then adds each
// usable result to its rung's row.
std::vector<RungResult> tally(const std::string& robot, const std::vector<std::string>& rungs,
                              const std::vector<league::GameResult>& results,
                              const std::vector<std::string>& teams) {
  std::vector<RungResult> table;
  std::map<std::string, std::size_t> row_of;
  for (const std::string& rung : rungs) {
    row_of[rung] = table.size();
    // Rung numbers count from 1 in ladder order; highest_beaten's result indexes table at rung - 1
    // because of this.
    RungResult row{static_cast<int>(table.size()) + 1, rung};
    row.team = is_team(rung, teams);
    table.push_back(row);
  }
  for (const league::GameResult& result : results) {
    // A result whose points do not line up one to one with its robots is skipped rather than read
    // past its end.
    if (result.points.size() != result.game.robots.size()) continue;
    // The rung is whichever robot of the duel is not the challenger; a
    // duel of anything but the two is none of the challenge's.
    std::optional<std::string> rung;
    bool foreign = false;
    int points = 0, rung_points = 0, copies = 0;
    for (std::size_t i = 0; i < result.game.robots.size(); ++i) {
      const std::string& name = result.game.robots[i];
      if (name == robot) {
        points += result.points[i];
        ++copies;
        continue;
      }
      // A second, different non-challenger name marks the duel as foreign, as in MINE PAIR OTHER
      // MINE.
      if (rung && *rung != name) foreign = true;
      rung = name;
      rung_points += result.points[i];
    }
    // Skipped: a duel with a third robot, one with no rung (only copies of the robot), or one
    // without the robot; a rung name not on the ladder is skipped next.
    if (foreign || !rung || copies == 0) continue;
    auto row = row_of.find(*rung);
    if (row == row_of.end()) continue;
    RungResult& entry = table[row->second];
    ++entry.duels;
    entry.points += points;
    entry.rung_points += rung_points;
    // Equal points are a draw: counted in duels, points and rung_points but in neither wins nor
    // losses.
    if (points > rung_points) ++entry.wins;
    if (points < rung_points) ++entry.losses;
  }
  return table;
}

// Scans every row instead of stopping at the first unbeaten one, so a beaten rung may stand above
// one that is not: wins of 9, 3 and 6 of 10 give 3.
int highest_beaten(const std::vector<RungResult>& table) {
  int highest = 0;
  for (const RungResult& row : table) {
    if (beats(row)) highest = std::max(highest, row.rung);
  }
  return highest;
}

// Builds the heading line, the column header, one row per rung, a note for each team rung and a
// closing line on the highest rung beaten.
std::string table_text(const std::string& shown, const std::vector<RungResult>& table,
                       const DuelTerms& terms) {
  std::string text = shown + " against the ladder: " + std::to_string(terms.duels) + " duels a rung, " +
                     std::to_string(terms.matches) + (terms.matches == 1 ? " match" : " matches") +
                     " a duel, seed " + std::to_string(terms.seed) + "\n\n";
  // snprintf truncates any row longer than the buffer rather than writing past it.
  char line[160];
  std::snprintf(line, sizeof line, "%4s  %-8s  %5s  %5s  %6s  %6s  %11s\n", "rung", "robot", "duels",
                "wins", "losses", "points", "rung points");
  text += line;
  std::vector<std::string> teams;
  for (const RungResult& row : table) {
    // %-8s pads names to eight columns; "  beaten" is appended only to the rows that beats
    // accepts.
    std::snprintf(line, sizeof line, "%4d  %-8s  %5d  %5d  %6d  %6d  %11d%s\n", row.rung,
                  row.name.c_str(), row.duels, row.wins, row.losses, row.points, row.rung_points,
                  beats(row) ? "  beaten" : "");
    text += line;
    if (row.team) teams.push_back(row.name);
  }
  for (const std::string& team : teams) {
    text += "\n" + team + " is a team of " + std::to_string(kTeamCopies) + ": against it " + shown +
            " plays as a team of " + std::to_string(kTeamCopies) + " too, and each side's points are its copies' together.";
  }
  // The team notes carry no newline of their own, so one is added after the last.
  if (!teams.empty()) text += "\n";
  const int highest = highest_beaten(table);
  text += "\n";
  if (highest == 0) {
    text += shown + " beats no rung yet.\n";
  } else {
    // Rung numbers start at 1 and match positions, so row highest - 1 is that rung.
    const RungResult& row = table[static_cast<std::size_t>(highest - 1)];
    text += "The highest rung " + shown + " beats: " + std::to_string(highest) + " of " +
            std::to_string(table.size()) + ", " + row.name + " (" + std::to_string(row.wins) +
            " of " + std::to_string(row.duels) + " duels won).\n";
  }
  return text;
}

// ordered_json keeps the keys in the order they were built. highest_beaten is null rather than a
// name when no rung is beaten, and highest_beaten_rung is then 0.
std::string table_json(const std::string& shown, const std::vector<RungResult>& table,
                       const DuelTerms& terms) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const RungResult& row : table) {
    rows.push_back({{"rung", row.rung},
                    {"name", row.name},
                    {"team", row.team},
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
      {"seed", terms.seed},
      {"duels_per_rung", terms.duels},
      {"matches_per_duel", terms.matches},
      {"rungs", rows},
      {"highest_beaten", highest == 0 ? nlohmann::ordered_json(nullptr)
                                      : nlohmann::ordered_json(table[static_cast<std::size_t>(highest - 1)].name)},
      {"highest_beaten_rung", highest}};
  // Indented by two spaces and ended with a newline; run_challenge writes it unchanged to stdout.
  return json.dump(2) + "\n";
}

// Both the robot and each candidate PLAYER, PLAYER1, PLAYER2, ... are compared to the rungs
// ignoring letter case, so "Player" against a rung PLAYER becomes PLAYER1. The loop ends because a
// finite rung list cannot take every candidate.
std::string playing_name(const std::string& robot, const std::vector<std::string>& rungs) {
  auto taken = [&](const std::string& name) {
    return std::any_of(rungs.begin(), rungs.end(),
                       [&](const std::string& rung) { return files::same_letters(rung, name); });
  };
  if (!taken(robot)) return robot;
  for (int n = 0;; ++n) {
    const std::string name = n == 0 ? "PLAYER" : "PLAYER" + std::to_string(n);
    if (!taken(name)) return name;
  }
}

// Exactly one of NAME and --list must be given. The ladder is read before either branch, so --list
// also fails when the ladder is not installed.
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
  // CLI::Range rejects counts outside 1 to 10000 at parse time, so games is never zero or
  // negative.
  app.add_option("--games", options.games, "Duels against each rung")
      ->check(CLI::Range(1, 10000))
      ->capture_default_str();
  app.add_option("--matches", options.matches, "Matches in each duel, the robots' memory carried through them")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  app.add_option("--seed", options.seed, "The seed of the duels")->capture_default_str();
  // No capture_default_str here: jobs stays 0 unless given, and run_challenge reads 0 as one job
  // per core.
  app.add_option("--jobs", options.jobs, "Duels at once (default: the number of cores)")
      ->check(CLI::Range(1, 1024));
  // A status from cli::parse ends the program before the NAME and --list checks.
  if (std::optional<int> status = cli::parse(app, argc, argv)) return *status;
  if (!options.list && options.robot.empty()) return cli::usage_error(app, "name the robot to challenge the ladder with");
  if (options.list && !options.robot.empty()) return cli::usage_error(app, "--list takes no robot");
  try {
    std::string error;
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
