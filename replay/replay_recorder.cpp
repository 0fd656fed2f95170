/*
 * Turns a match being played into a Replay. The constructor records the field before the first
 * tick, tick() records one after each tick, and finish() adds the end results. take() copies each
 * present robot's body and program state, plus the tick's shells, bursts and events, into now_.
 * now_ persists from tick to tick, so an absent robot stays default and a fault text is read only
 * once. take() returns a bit for each robot whose fault it just read, so the writer compares only
 * those texts.
 */
#include "replay/replay_recorder.h"

#include <algorithm>

namespace gearfray::arena {
namespace {

Replay opening(const Match& match, std::uint64_t base_seed, std::uint64_t match_seed,
               const std::optional<MatchNumber>& number) {
  Replay replay;
  replay.base_seed = base_seed;
  replay.match_seed = match_seed;
  replay.number = number;
  replay.rules = match.edition();
  for (int place = 0; place < match.entrant_count(); ++place) {
    const Entrant& entrant = match.entrant(place);
    // An entrant counts as present when the match has a body for it.
    replay.entrants.push_back({entrant.name, match.body(place) != nullptr, entrant.problem});
  }
  return replay;
}

}  // namespace

ReplayRecorder::ReplayRecorder(const Match& match, std::uint64_t base_seed, std::uint64_t match_seed,
                               const std::optional<MatchNumber>& number)
    : places_(command_line_places(match)), writer_(opening(match, base_seed, match_seed, number)) {
  // Sized only here, so the strings that each robot's fault view points into stay in place.
  now_.robots.resize(static_cast<std::size_t>(match.entrant_count()));
  faults_.resize(now_.robots.size());
  const std::uint64_t faults = take(match);
  // Before the first tick nothing has happened yet.
  now_.bursts.clear();
  now_.hurt.clear();
  now_.shot = now_.collision = now_.destroyed = false;
  // Every fault read here is passed on as possibly differing from the empty record before.
  writer_.add(now_, faults);
}

std::uint64_t ReplayRecorder::take(const Match& match) {
  const World& world = match.world();
  now_.tick = world.tick();
  std::uint64_t new_faults = 0;
  for (std::size_t place = 0; place < now_.robots.size(); ++place) {
    const int index = static_cast<int>(place);
    const Body* body = match.body(index);
    const RobotController* controller = match.entrant(index).controller.get();
    // A robot without a body or controller keeps what it last held.
    if (body == nullptr || controller == nullptr) continue;
    ReplayRobot& robot = now_.robots[place];
    robot.at = body->at;
    robot.heading = body->heading;
    robot.damage = body->damage;
    robot.alive = body->alive;
    robot.destroyed_at = body->destroyed_at;
    robot.moving = body->speed > 0;
    const ProgramState state = controller->state();
    // A program's fault is read once, when it stops it.
    if (state == ProgramState::kFaulted && (robot.state != ProgramState::kFaulted || robot.fault.empty())) {
      faults_[place] = controller->fault();
      robot.fault = faults_[place];
      new_faults |= std::uint64_t{1} << place;
    }
    robot.state = state;
    robot.last_printed = controller->last_printed();
  }
  // Shells and bursts are rebuilt each tick because now_ carries over. Owners are turned into
  // command-line places.
  now_.shells.clear();
  for (const Shell& shell : world.shells())
    now_.shells.push_back({shell.at, command_line_place(places_, shell.owner), shell.power});
  now_.bursts.clear();
  for (const Burst& burst : world.bursts())
    now_.bursts.push_back({burst.at, command_line_place(places_, burst.owner), burst.power});
  const TickEvents& events = world.events();
  now_.hurt.clear();
  // A robot hurt twice in one tick flashes once.
  for (int hurt : events.hurt) {
    const int place = command_line_place(places_, hurt);
    // An owner with no command-line place (negative) is skipped. Hurt entries 2 and 2 give that
    // robot's place just once.
    if (place >= 0 && std::find(now_.hurt.begin(), now_.hurt.end(), place) == now_.hurt.end())
      now_.hurt.push_back(place);
  }
  // The tick's counts become the flags the frames use for sounds and flashes.
  now_.shot = events.shells_fired > 0;
  now_.collision = events.collisions > 0;
  now_.destroyed = !events.destroyed.empty();
  return new_faults;
}

void ReplayRecorder::tick(const Match& match) {
  const std::uint64_t faults = take(match);
  writer_.add(now_, faults);
}

Replay ReplayRecorder::finish(const Match& match, bool halted) {
  // The scores and statistics are taken from the match as it stands when finish is called.
  return writer_.finish(halted, match.scores(), match.statistics());
}

}  // namespace gearfray::arena
