/*
 * Builds a Replay while a match runs. The constructor records the entrants and the field before
 * the first tick, tick() appends one record after each tick, and finish() adds the scores and
 * statistics and hands the Replay over by move, leaving the recorder moved-from. record()
 * snapshots a Match into one ReplayTick, translating the world's field indexes into command-line
 * places.
 */
#include "tools/arena/replay_recorder.h"

#include <algorithm>

namespace gearfray::arena {
namespace {

// Entrants without a body or a controller get a default ReplayRobot, so every record has one entry
// per entrant.
ReplayTick record(const Match& match) {
  ReplayTick tick;
  const World& world = match.world();
  tick.tick = world.tick();
  for (int place = 0; place < match.entrant_count(); ++place) {
    ReplayRobot robot;
    const Body* body = match.body(place);
    const Entrant& entrant = match.entrant(place);
    if (body != nullptr && entrant.controller != nullptr) {
      robot.at = body->at;
      robot.heading = body->heading;
      robot.damage = body->damage;
      robot.alive = body->alive;
      robot.destroyed_at = body->destroyed_at;
      // Any positive speed counts as moving.
      robot.moving = body->speed > 0;
      robot.state = entrant.controller->state();
      if (robot.state == ProgramState::kFaulted) robot.fault = entrant.controller->fault();
      const std::vector<PrintedValue> printed = match.log(place);
      if (!printed.empty()) robot.last_printed = printed.back();
    }
    tick.robots.push_back(std::move(robot));
  }
  // The world names robots by their index on the field.
  const std::vector<int> places = command_line_places(match);
  // Every shell and burst is recorded with power 1.
  for (const Shell& shell : world.shells())
    tick.shells.push_back({shell.at, command_line_place(places, shell.owner), 1});
  for (const Burst& burst : world.bursts())
    tick.bursts.push_back({burst.at, command_line_place(places, burst.owner), 1});
  const TickEvents& events = world.events();
  // A robot hurt twice in one tick flashes once.
  for (int hurt : events.hurt) {
    // Field indexes outside the place table, or ones that map to a negative place, are dropped.
    if (hurt < 0 || hurt >= static_cast<int>(places.size())) continue;
    const int place = places[static_cast<std::size_t>(hurt)];
    if (place >= 0 && std::find(tick.hurt.begin(), tick.hurt.end(), place) == tick.hurt.end())
      tick.hurt.push_back(place);
  }
  tick.shot = events.shells_fired > 0;
  tick.collision = events.collisions > 0;
  tick.destroyed = !events.destroyed.empty();
  return tick;
}

}  // namespace

ReplayRecorder::ReplayRecorder(const Match& match, std::uint64_t base_seed, std::uint64_t match_seed,
                               const std::optional<MatchNumber>& number) {
  replay_.base_seed = base_seed;
  replay_.match_seed = match_seed;
  replay_.number = number;
  // Recordings are always marked with the second edition.
  replay_.rules = kSecondEdition;
  for (int place = 0; place < match.entrant_count(); ++place) {
    const Entrant& entrant = match.entrant(place);
    replay_.entrants.push_back({entrant.name, match.body(place) != nullptr, entrant.problem});
  }
  replay_.ticks.push_back(record(match));
  // Before the first tick nothing has happened yet.
  replay_.ticks.back().hurt.clear();
  replay_.ticks.back().bursts.clear();
  replay_.ticks.back().shot = replay_.ticks.back().collision = replay_.ticks.back().destroyed = false;
}

void ReplayRecorder::tick(const Match& match) { replay_.ticks.push_back(record(match)); }

Replay ReplayRecorder::finish(const Match& match, bool halted) {
  replay_.halted = halted;
  replay_.scores = match.scores();
  replay_.stats = match.statistics();
  return std::move(replay_);
}

}  // namespace gearfray::arena
