/*
 * Turns a list of robot names into one played match and the files it leaves behind. choose_seed
 * picks the base seed from the environment or the clock. prepare reads the match number, derives
 * the match seed and loads each entrant with a seed of its own. run moves those entrants into a
 * Match, plays it on the screen or fast, and may record a replay. Afterwards it writes the scores,
 * stop flag, replay and statistics, and collects every warning and failure into the operator's
 * report in a fixed order.
 */
#include "programs/arena/session.h"

#include <charconv>
#include <cstring>

#include "rules/seed.h"
#include "programs/arena/match_record.h"
#include "replay/replay_files.h"
#include "replay/replay_recorder.h"

namespace gearfray::arena {
namespace {

// A loader that returns neither a controller nor a reason still gets a reason here, so every
// entrant without a controller has text for run's "name: problem" report line.
LoadedRobot load_one(const std::string& name, const RobotLoader& loader, std::uint64_t seed) {
  LoadedRobot loaded = loader(name, seed);
  if (loaded.controller == nullptr && loaded.problem.empty()) loaded.problem = name + " was refused";
  return loaded;
}

}  // namespace

SeedChoice choose_seed(const char* environment_value, std::uint64_t clock) {
  // An unset or empty variable is not a mistake: the clock is used and no warning is given.
  if (environment_value == nullptr || *environment_value == '\0') return {clock, false, {}};
  std::uint64_t value = 0;
  const char* end = environment_value + std::strlen(environment_value);
  // from_chars refuses a leading space or minus and values past the 64-bit range. The stop == end
  // check refuses trailing text, so "12abc" is not taken as 12 and falls through to the warning.
  auto [stop, error] = std::from_chars(environment_value, end, value);
  if (error == std::errc() && stop == end) return {value, true, {}};
  return {clock, false,
          std::string("GEARFRAY_SEED=") + environment_value +
              " is not a whole number; the seed comes from the clock"};
}

HubNotes read_hub_notes(const char* game, const char* totals) {
  HubNotes notes;
  if (game != nullptr) notes.game = files::parse_game_number(game);
  // Totals that do not parse become an empty vector, which run treats the same as no totals.
  if (totals != nullptr) notes.totals = files::parse_totals(totals).value_or(std::vector<int>{});
  return notes;
}

MatchSetup prepare(const std::vector<std::string>& names, const RobotLoader& loader,
              std::uint64_t base_seed) {
  MatchSetup setup;
  setup.match_number = read_match_number();
  setup.title = match_title(setup.match_number);
  setup.base_seed = base_seed;
  // Without a match number the match seed is derived from the base seed with 0.
  setup.seed = match_seed(base_seed, setup.match_number ? setup.match_number->number : 0);
  for (std::size_t place = 0; place < names.size(); ++place) {
    Entrant entrant;
    entrant.name = names[place];
    // The loader is never called for places from kMaxRobots onward. Those names still become
    // entrants without a controller, so they are scored and reported.
    if (place >= static_cast<std::size_t>(kMaxRobots)) {
      entrant.problem = "only " + std::to_string(kMaxRobots) + " robots play in one match";
    } else {
      // Each place gets its own seed from the match seed and its index, so the same robot named
      // twice draws different random numbers.
      LoadedRobot loaded = load_one(names[place], loader, robot_seed(setup.seed, static_cast<int>(place)));
      entrant.controller = std::move(loaded.controller);
      entrant.problem = std::move(loaded.problem);
    }
    setup.entrants.push_back(std::move(entrant));
  }
  return setup;
}

// Both writes are attempted even when the first one fails.
std::vector<std::string> finish(const std::vector<int>& scores, bool halted) {
  std::vector<std::string> problems;
  if (!write_scores(scores)) problems.push_back(std::string("cannot write ") + kScoreFile);
  if (!write_stop_flag(halted)) problems.push_back(std::string("cannot write ") + kMessageFile);
  return problems;
}

std::string match_title(const std::optional<MatchNumber>& number) {
  if (!number) return {};
  return "Match " + std::to_string(number->number) + " of " + std::to_string(number->total);
}

std::string game_title(const files::GameNumber& game) {
  return "Round " + std::to_string(game.round) + " of " + std::to_string(game.rounds) + ", game " +
         std::to_string(game.game) + " of " + std::to_string(game.games);
}

// Builds a line such as "Match 3 of 10, seed 1234, ended at tick N: ALPHA 2, BETA 0, GAMMA 0". The
// title and its comma are left out when no title is set.
std::string result_line(const Match& match, const MatchSetup& setup, bool halted) {
  std::string line = setup.title;
  if (!line.empty()) line += ", ";
  line += "seed " + std::to_string(setup.base_seed) + ", ";
  line += (halted ? "halted at tick " : "ended at tick ") + std::to_string(match.world().tick()) + ":";
  std::vector<int> scores = match.scores();
  for (int index = 0; index < match.entrant_count(); ++index) {
    line += (index == 0 ? " " : ", ") + match.entrant(index).name + " " + std::to_string(scores[index]);
  }
  return line;
}

RunOutcome run(const std::vector<std::string>& names, const RobotLoader& loader,
               const SeedChoice& seed, bool on_screen, KeySource& keys, const Output& output,
               MatchSound* sound, const ReplaySettings& replays, const HubNotes& hub,
               const RulesChoice& rules) {
  MatchSetup setup = prepare(names, loader, seed.base);
  // The hub's game title replaces the one built from message.dat, but the seed still comes from
  // the match number.
  if (hub.game) setup.title = game_title(*hub.game);
  // The entrants are moved out of setup here; from now on they are read only through
  // match.entrant.
  Match match(std::move(setup.entrants), setup.seed, kTickLimit, rules.edition);
  RunOutcome outcome;
  bool speed_kept = true;
  // No replay kept (a league's games, GEARFRAY_REPLAYS_KEEP=0): nothing recorded.
  std::optional<ReplayRecorder> recorder;
  // The default ReplaySettings has kept set to 0, so nothing is recorded. A nullopt value keeps
  // every replay and still records.
  if (!replays.kept || *replays.kept > 0)
    recorder.emplace(match, setup.base_seed, setup.seed, setup.match_number);
  TickObserver record = nullptr;
  // The observer captures the recorder by reference, which is only valid because the recorder
  // outlives both kinds of play.
  if (recorder) record = [&recorder](const Match& played) { recorder->tick(played); };
  if (on_screen) {
    PlaySettings settings{setup.title, setup.base_seed, starting_speed(setup.match_number), sound, record};
    // Totals are shown only when there is one per name on the command line.
    if (hub.totals.size() == names.size()) settings.totals = hub.totals;
    PlayResult played = play_on_screen(match, settings, keys, output);
    outcome.halted = played.halted;
    speed_kept = keep_speed(played.speed, setup.match_number);
  } else {
    outcome.halted = play_fast(match, keys, record);
  }
  outcome.scores = match.scores();
  // The report order is fixed: seed, rules and replay warnings first, then load problems in place
  // order, then file failures. In fast mode the result line comes last, and the tests rely on that
  // order.
  if (!seed.warning.empty()) outcome.report.push_back(seed.warning);
  if (!rules.warning.empty()) outcome.report.push_back(rules.warning);
  if (!replays.warning.empty()) outcome.report.push_back(replays.warning);
  for (int place = 0; place < match.entrant_count(); ++place) {
    const Entrant& entrant = match.entrant(place);
    if (entrant.controller == nullptr) outcome.report.push_back(entrant.name + ": " + entrant.problem);
  }
  // The files are written even after a halt, with the stop flag saying so.
  for (std::string& problem : finish(outcome.scores, outcome.halted)) {
    outcome.report.push_back(std::move(problem));
  }
  SavedReplay replay;
  if (recorder) replay = save_replay(recorder->finish(match, outcome.halted), replays.kept, replays.calendar_seconds);
  if (!replay.problem.empty()) outcome.report.push_back(replay.problem);
  outcome.replay = replay.name;
  if (!write_stats(match, setup.base_seed, setup.match_number, outcome.halted, replay.name)) {
    outcome.report.push_back(std::string("cannot write ") + kStatsFile);
  }
  if (!speed_kept) outcome.report.push_back(std::string("cannot write ") + kSpeedFile);
  // The result line is added only in fast mode, since the screen has already shown the result.
  if (!on_screen) outcome.report.push_back(result_line(match, setup, outcome.halted));
  return outcome;
}

}  // namespace gearfray::arena
