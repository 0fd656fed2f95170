#include "match/match_set.h"

#include <array>
#include <optional>
#include <utility>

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
#include "platform/scan.h"
#include "sound/sound.h"
#include "workshop/select.h"

namespace gearfray {

namespace {

constexpr std::int16_t kMatchesOnEntry = 1;
// The characters of an option line that the "n" command skips, and the
// position of the slot digit of the "r" command.
constexpr std::size_t kCountStart = 2;
constexpr std::size_t kSlotPosition = 2;

// The sub-menu's places on the screen, column first.
constexpr int kListColumn = 10;
constexpr int kSlotColumn = 15;
constexpr int kFirstSlotRow = 5;
constexpr int kModeColumn = 50;
constexpr int kHeadingRow = 3;
constexpr int kFastModeRow = 4;
constexpr int kOptionRow = 21;

struct CommandHelp {
  int row;
  const char* text;
};
constexpr CommandHelp kCommandHelp[] = {
    {13, "'d' for done"},
    {14, "'a' to add a robot"},
    {15, "'r #' to remove a robot"},
    {16, "'n #' to set number of matches"},
    {17, "'f' to toggle fast mode"},
    {19, "'x' to abort matches"},
};

// Everything one match set knows; it lives for one call of set().
struct MatchSet {
  // Slots 0 to numrobots - 1 hold picked names in the order of selection;
  // the rest are empty. The same robot may stand in several slots.
  std::array<std::string, kMaxSetRobots> names;
  int numrobots = 0;
  // scores[i] is the total of the robot in slot i; 0 until play begins.
  std::array<std::int16_t, kMaxSetRobots> scores{};
  std::int16_t num_matches = kMatchesOnEntry;
  bool fast = false;

  std::span<std::string> robots() { return {names.data(), static_cast<std::size_t>(numrobots)}; }
  std::span<std::int16_t> totals() {
    return {scores.data(), static_cast<std::size_t>(numrobots)};
  }
};

void draw_menu(Console& console, const MatchSet& state) {
  console.clear_screen();
  console.goto_xy(kListColumn, kHeadingRow);
  console.print("Current robots selected:");
  for (int slot = 0; slot < kMaxSetRobots; ++slot) {
    console.goto_xy(kSlotColumn, kFirstSlotRow + slot);
    console.print("%d: %s", slot, shown_name(state.names[static_cast<std::size_t>(slot)]).c_str());
  }
  console.goto_xy(kModeColumn, kHeadingRow);
  console.print("%d matches.", state.num_matches);
  if (state.fast) {
    console.goto_xy(kModeColumn, kFastModeRow);
    console.print("Fast Mode");
  }
  for (const CommandHelp& help : kCommandHelp) {
    console.goto_xy(kListColumn, help.row);
    console.print("%s", help.text);
  }
  console.goto_xy(kListColumn, kOptionRow);
  console.print("Option: ");
}

void add_robot(Console& console, PlayFolder& folder, MatchSet& state) {
  if (state.numrobots >= kMaxSetRobots) {
    beep();
    return;
  }
  std::string picked = select_robot(console, folder, kCompiledRobots);
  // Giving up in the picker leaves the slot empty, without a beep.
  if (picked == kAbort) return;
  state.names[static_cast<std::size_t>(state.numrobots++)] = std::move(picked);
}

void remove_robot(MatchSet& state, std::string_view line) {
  int slot = removal_slot(line);
  if (slot < 0 || slot >= state.numrobots) {
    beep();
    return;
  }
  // The robots after the slot move up one; the last slot becomes empty.
  for (int i = slot; i + 1 < state.numrobots; ++i) {
    state.names[static_cast<std::size_t>(i)] = std::move(state.names[static_cast<std::size_t>(i + 1)]);
  }
  state.names[static_cast<std::size_t>(--state.numrobots)].clear();
}

bool ready_to_play(const MatchSet& state) {
  return state.numrobots >= kMinSetRobots && state.num_matches >= 1;
}

// The sub-menu until the done command (true) or the abort command (false).
// The end of the input aborts, as "x" does.
bool choose(Console& console, PlayFolder& folder, MatchSet& state) {
  for (;;) {
    draw_menu(console, state);
    std::optional<std::string> line = console.read_line(kOptionLineKeep);
    if (!line) return false;
    switch (line->empty() ? '\0' : (*line)[0]) {
      case 'a':
        add_robot(console, folder, state);
        break;
      case 'd':
        if (ready_to_play(state)) return true;
        beep();
        break;
      case 'f':
        state.fast = !state.fast;
        break;
      case 'n':
        state.num_matches = match_count(*line);
        break;
      case 'r':
        remove_robot(state, *line);
        break;
      case 'x':
        return false;
      default:
        beep();
        break;
    }
  }
}

// The running totals after match `played`, in slot order.
void show_match_table(Console& console, MatchSet& state, int played) {
  console.clear_screen();
  console.print("Results after %d matches\n", played);
  console.print("\nRobot         Score\n");
  console.print("-----         -----\n");
  for (int slot = 0; slot < state.numrobots; ++slot) {
    const auto i = static_cast<std::size_t>(slot);
    console.print("%9s        %d\n", shown_name(state.names[i]).c_str(), state.scores[i]);
  }
}

void play(Console& console, CommandRunner& commands, PlayFolder& folder, Clock& clock,
          MatchSet& state) {
  const std::string line = arena_command_line(state.fast, state.robots());
  ResultsSeries::Settings settings;
  settings.fast = state.fast;
  settings.rounds = state.num_matches;
  settings.robots.assign(state.robots().begin(), state.robots().end());
  ResultsSeries results(console, commands, folder, clock, settings);
  LeftoverFile old_scores(folder, kScoreFile);
  for (int match = 1; match <= state.num_matches; ++match) {
    // The arena plays on a cleared screen; in fast mode the last table
    // stays up while the next match runs.
    const RunSeed seed = next_run_seed();
    const std::vector<std::int16_t> before(state.totals().begin(), state.totals().end());
    results.before_run();
    // The arena shows the running totals in its panel.
    std::vector<std::string> variables = seed.variables();
    variables.push_back(std::string(files::kTotalsVariable) + "=" +
                        files::totals_text(std::vector<int>(before.begin(), before.end())));
    variables.push_back(std::string(files::kGameVariable) + "=");
    ArenaRunResult run = arena_run(console, commands, folder, line, static_cast<std::int16_t>(match),
                                   state.num_matches, state.totals(), !state.fast,
                                   kMatchRunFailure, variables, &old_scores);
    // A run that could not take place still counts as one of the matches.
    if (!run.ran) continue;
    results.after_run({match, 0, 0, seed, state.robots(), before, state.totals(), run.stop != 0});
    if (state.fast) show_match_table(console, state, match);
    if (run.stop != 0) break;
  }
}

void show_final_table(Console& console, MatchSet& state) {
  rank_by_total(state.robots(), state.totals());
  console.clear_screen();
  console.print("Results from %d matches.\n\n", state.num_matches);
  console.print("   Robot     Score\n");
  console.print("--------     -----\n");
  for (int slot = 0; slot < state.numrobots; ++slot) {
    const auto i = static_cast<std::size_t>(slot);
    console.print("%9s      %d\n", shown_name(state.names[i]).c_str(), state.scores[i]);
  }
  // Any key, or the end of the input, goes back to the menu.
  console.read_key();
}

}  // namespace

std::int16_t match_count(std::string_view line) {
  if (line.size() <= kCountStart) return 0;
  std::optional<int> count = scan_decimal(line.substr(kCountStart));
  return count ? saturate16(*count) : 0;
}

int removal_slot(std::string_view line) {
  if (line.size() <= kSlotPosition) return -1;
  char digit = line[kSlotPosition];
  if (digit < '0' || digit > '9') return -1;
  return digit - '0';
}

void rank_by_total(std::span<std::string> names, std::span<std::int16_t> totals) {
  const std::size_t count = totals.size();
  for (std::size_t pass = 0; pass < count; ++pass) {
    for (std::size_t i = 1; i < count; ++i) {
      if (totals[i - 1] < totals[i]) {
        std::swap(totals[i - 1], totals[i]);
        std::swap(names[i - 1], names[i]);
      }
    }
  }
}

void set(Console& console, CommandRunner& commands, PlayFolder& folder, Clock& clock) {
  MatchSet match_set;
  if (!choose(console, folder, match_set)) return;
  PlayFolderLock lock(console, folder);
  if (!lock.taken()) return;
  play(console, commands, folder, clock, match_set);
  show_final_table(console, match_set);
}

}  // namespace gearfray
