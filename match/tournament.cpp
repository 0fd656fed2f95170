#include "match/tournament.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/shown_text.h"
#include "match/arena_run.h"
#include "match/commands.h"
#include "match/folder_lock.h"
#include "match/results.h"
#include "match/run_seed.h"
#include "platform/clock.h"
#include "platform/command_runner.h"
#include "platform/console.h"
#include "platform/play_folder.h"
#include "platform/random.h"
#include "platform/scan.h"
#include "sound/sound.h"

namespace gearfray {

namespace {

// The characters kept of a typed answer.
constexpr std::size_t kTournamentLineKeep = 254;
constexpr int kMinRobotsPerGame = 2;
constexpr int kMaxRobotsPerGame = 5;
constexpr int kStandingsPauseMs = 2000;
constexpr int kEntriesPerLine = 4;
constexpr char kReportFile[] = "report.dat";
constexpr char kHaltText[] = "Tournament halted by operator.\n";
// Told when the report cannot be written (a full disk): which rounds it
// lacks.
constexpr char kReportWriteError[] = "\nError writing %s: round %d and later are not in it.\n";
constexpr char kRunFailure[] =
    "Could not run file interprt.exe\n"
    "further results may be incorrect.\n";

// A number typed at one of the opening questions, or nullopt when the
// answer is refused (beep) or the input has ended (no beep). Every number
// that the counters cannot hold is refused like any other out of range, so
// a round count above 32767 beeps instead of running a different count.
std::optional<int> ask_number(Console& console, const char* question, int lowest, int highest) {
  console.print("%s", question);
  std::optional<std::string> line = console.read_line(kTournamentLineKeep);
  if (!line) return std::nullopt;
  std::optional<int> number = scan_decimal(*line);
  if (!number || *number < lowest || *number > highest) {
    beep();
    return std::nullopt;
  }
  return number;
}

// The compiled robots of the current directory, each as a picked name
// with a total of 0, in name order.
std::vector<tournament_type> gather_robots(PlayFolder& folder) {
  std::vector<tournament_type> robots;
  for (const std::string& file : folder.find_files("*.rac")) {
    robots.push_back({file.substr(0, file.find('.')) + " ", 0});
  }
  sort_by_name(robots);
  return robots;
}

// true when the player goes on: any key but a small x. The end of input
// is no answer to the warning: nobody is there to confirm, so nothing is
// played.
bool wait_unless_x(Console& console) {
  int key = console.read_key();
  return key != 'x' && key != kEndOfInput;
}

// More robots than the table holds: the alphabetically first ones play.
bool confirm_table_limit(Console& console, std::vector<tournament_type>& robots) {
  if (robots.size() <= kMaxTournamentRobots) return true;
  console.clear_screen();
  console.print("There are %d robots in the directory. A tournament takes at most %d:\n",
                static_cast<int>(robots.size()), kMaxTournamentRobots);
  console.print("if you continue, only the first %d (alphabetically) will play.\n",
                kMaxTournamentRobots);
  console.print("\nHit x to abort, or any other key to continue.\n");
  if (!wait_unless_x(console)) return false;
  robots.resize(kMaxTournamentRobots);
  return true;
}

// Robots that do not fill a last game: the alphabetically last are left
// out.
bool confirm_divisibility(Console& console, std::vector<tournament_type>& robots, int rpg) {
  int num = static_cast<int>(robots.size());
  if (num % rpg == 0) return true;
  console.clear_screen();
  console.print("There are %d robots in the directory. %d does not divide evenly\n", num, num);
  console.print("by %d. If you continue, the last robots, (alphabetically) will be\n", rpg);
  console.print("left out of the tournament.\n");
  console.print("\nHit x to abort, or any other key to continue.\n");
  if (!wait_unless_x(console)) return false;
  robots.resize(static_cast<std::size_t>(num / rpg * rpg));
  return true;
}

// "%9s:%3d  " with the robot's name and total; a longer name is not cut.
std::string standings_entry(const tournament_type& robot) {
  const char* format = "%9s:%3d  ";
  int length = std::snprintf(nullptr, 0, format, robot.name.c_str(), robot.score);
  std::string entry(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(entry.data(), entry.size(), format, robot.name.c_str(), robot.score);
  entry.pop_back();
  return entry;
}

// The report as it is kept on disk. When a write to it fails (a full
// disk), the report keeps the rounds written before, whole, and the player
// is told which rounds it lacks: at once, and again on the last screen.
class ReportKeeper {
 public:
  ReportKeeper(Console& console, TextFile& report) : console_(console), report_(report) {}

  // Flushes what round `round` added; a new failure is told below the
  // screen as it stands.
  void keep(int round) {
    if (report_.flush() || failed_from_ != 0) return;
    failed_from_ = round;
    told_ = true;
    tell();
  }
  // The screen was cleared: a failure told on it is no longer seen.
  void screen_cleared() { told_ = false; }
  // Before the last wait for a key: the failure, unless it is on the screen.
  void remind() {
    if (failed_from_ != 0 && !told_) tell();
  }

 private:
  void tell() { console_.print(kReportWriteError, kReportFile, failed_from_); }

  Console& console_;
  TextFile& report_;
  int failed_from_ = 0;  // the first round the report lacks; 0: none
  bool told_ = false;
};

void show_standings(Console& console, ReportKeeper& keeper, TextFile& report,
                    std::span<const tournament_type> robots, int round) {
  keeper.screen_cleared();
  console.clear_screen();
  console.print("Standings after round %d:\n\n", round);
  // The round's block goes to the report whole, in one write, so that a
  // tournament that is killed keeps every completed round and no part of
  // an unfinished one.
  std::string block = "\n\nTotal score after round " + std::to_string(round) + ":\n\n";
  for (std::size_t k = 0; k < robots.size(); ++k) {
    std::string entry = standings_entry(robots[k]);
    // The screen shows the name safely; the report keeps it as stored.
    console.print("%s", shown_name(entry).c_str());
    block += entry;
    if ((k + 1) % kEntriesPerLine == 0) {
      console.print("\n");
      block += "\n";
    }
  }
  report.write(block);
  keeper.keep(round);
}

// One game: the robots of `game` play one run; their totals take the
// scores. The stop flag, when the run took place.
// Its line goes to the results.
std::int16_t play_game(Console& console, CommandRunner& commands, PlayFolder& folder, bool fast,
                       std::span<tournament_type> game, int round, int rounds,
                       ResultsSeries& results, LeftoverFile& old_scores, int number, int games) {
  std::vector<std::string> names;
  std::vector<std::int16_t> totals;
  for (const tournament_type& robot : game) {
    names.push_back(robot.name);
    totals.push_back(robot.score);
  }
  const std::vector<std::int16_t> before = totals;
  const RunSeed seed = next_run_seed();
  results.before_run();
  // "message.dat" tells every game of a round the same; the environment
  // tells the arena which game of the round this is, for its heading.
  std::vector<std::string> variables = seed.variables();
  variables.push_back(std::string(files::kGameVariable) + "=" +
                      files::game_number_text({round, rounds, number, games}));
  variables.push_back(std::string(files::kTotalsVariable) + "=");
  ArenaRunResult run = arena_run(
      console, commands, folder, arena_command_line(fast, names), static_cast<std::int16_t>(round),
      static_cast<std::int16_t>(rounds), totals, false, kRunFailure, variables, &old_scores);
  for (std::size_t k = 0; k < game.size(); ++k) game[k].score = totals[k];
  if (!run.ran) return 0;
  results.after_run({round, number, games, seed, names, before, totals, run.stop != 0});
  return run.stop;
}

}  // namespace

void sort_by_name(std::span<tournament_type> robots) {
  // std::string compares bytes as unsigned values, and a stable sort gives
  // the order of a neighbour-exchange sort that swaps only strict inversions.
  std::stable_sort(robots.begin(), robots.end(),
                   [](const tournament_type& a, const tournament_type& b) { return a.name < b.name; });
}

void sort_by_score(std::span<tournament_type> robots) {
  std::stable_sort(robots.begin(), robots.end(),
                   [](const tournament_type& a, const tournament_type& b) { return a.score > b.score; });
}

void shuffle(std::span<tournament_type> robots) {
  for (std::size_t nleft = robots.size(); nleft > 1; --nleft) {
    std::size_t chosen = static_cast<std::size_t>(next_random()) % nleft;
    std::swap(robots[nleft - 1], robots[chosen]);
  }
}

void tournament(Console& console, CommandRunner& commands, PlayFolder& folder, Clock& clock,
                std::int16_t fast) {
  console.clear_screen();
  std::optional<int> rpg = ask_number(
      console, "\nEnter the number of robots per game: ", kMinRobotsPerGame, kMaxRobotsPerGame);
  if (!rpg) return;
  std::optional<int> nmatch = ask_number(console, "\nEnter the number of rounds: ", 1, INT16_MAX);
  if (!nmatch) return;

  console.clear_screen();
  std::vector<tournament_type> robots = gather_robots(folder);
  const std::vector<tournament_type> found = robots;
  if (!confirm_table_limit(console, robots)) return;
  if (!confirm_divisibility(console, robots, *rpg)) return;
  const std::size_t gpr = robots.size() / static_cast<std::size_t>(*rpg);

  PlayFolderLock lock(console, folder);
  if (!lock.taken()) return;
  std::unique_ptr<TextFile> report = folder.open_write(kReportFile);
  if (!report) {
    console.print("%s", kErrorOpeningMessage);
    // A failure, and the exit status says so.
    console.exit_program(1);
  }
  ReportKeeper keeper(console, *report);
  // Empty from now on, so that a tournament ended before its first
  // standings leaves no earlier tournament's report behind.
  keeper.keep(1);

  ResultsSeries::Settings settings;
  settings.tournament = true;
  settings.fast = fast != 0;
  settings.robots_per_game = *rpg;
  settings.rounds = *nmatch;
  for (std::size_t k = 0; k < found.size(); ++k)
    (k < robots.size() ? settings.robots : settings.left_out).push_back(found[k].name);
  ResultsSeries results(console, commands, folder, clock, settings);
  LeftoverFile old_scores(folder, kScoreFile);

  for (int game = 0; game < *nmatch; ++game) {
    sort_by_name(robots);
    shuffle(robots);
    for (std::size_t i = 0; i < gpr; ++i) {
      std::span<tournament_type> players(robots.data() + i * static_cast<std::size_t>(*rpg),
                                         static_cast<std::size_t>(*rpg));
      if (play_game(console, commands, folder, fast != 0, players, game + 1, *nmatch, results,
                    old_scores, static_cast<int>(i) + 1, static_cast<int>(gpr)) != 0) {
        console.print("%s", kHaltText);
        report->write(kHaltText);
        keeper.keep(game + 1);
        keeper.remind();
        console.read_key();
        return;
      }
    }
    sort_by_score(robots);
    show_standings(console, keeper, *report, robots, game + 1);
    clock.pause_ms(kStandingsPauseMs);
  }
  keeper.remind();
  console.read_key();
}

}  // namespace gearfray
