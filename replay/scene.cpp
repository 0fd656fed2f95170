/*
 * Builds a Scene from a live Match and compares two scenes member by member. scene_of walks the
 * entrants in command-line order. It copies each body's position and state when there is a body,
 * and the controller's state, fault text and last printed value when there is a controller. Shells
 * and bursts name their owner by field index, so command_line_places builds one index-to-place
 * table per scene, which command_line_place reads. same_scene rejects on the whole-scene members
 * first, then checks each robot in turn.
 */
#include "replay/scene.h"

#include <algorithm>

namespace gearfray::arena {

int Scene::present_count() const {
  return static_cast<int>(std::count_if(robots.begin(), robots.end(),
                                        [](const SceneRobot& robot) { return robot.present; }));
}

int Scene::left_count() const {
  return static_cast<int>(std::count_if(robots.begin(), robots.end(), [](const SceneRobot& robot) {
    // A robot that was never loaded keeps alive at its default false, so only robots with a body
    // can count as left.
    return robot.present && robot.alive;
  }));
}

std::vector<int> command_line_places(const Match& match) {
  // Field indexes that no entrant maps to stay -1. For example, with two robots on the field and
  // entrants at places 0 and 2 holding indexes 0 and 1, the table is {0, 2}.
  std::vector<int> places(static_cast<std::size_t>(match.world().robot_count()), -1);
  for (int place = 0; place < match.entrant_count(); ++place) {
    const int index = match.field_index(place);
    // An index outside the table, such as a negative one, leaves no entry instead of writing out
    // of range.
    if (index >= 0 && index < static_cast<int>(places.size())) places[static_cast<std::size_t>(index)] = place;
  }
  return places;
}

int command_line_place(const std::vector<int>& places, int field_index) {
  // An owner of -1, or one past the field, gives -1 rather than a read outside the table.
  if (field_index < 0 || field_index >= static_cast<int>(places.size())) return -1;
  return places[static_cast<std::size_t>(field_index)];
}

Scene scene_of(const Match& match) {
  Scene scene;
  scene.tick = match.world().tick();
  scene.rules = match.edition();
  // Taken once and read at each entrant's command-line place.
  const std::vector<int> scores = match.scores();
  const std::vector<RobotStats> stats = match.statistics();
  for (int place = 0; place < match.entrant_count(); ++place) {
    const Entrant& entrant = match.entrant(place);
    SceneRobot robot;
    robot.name = entrant.name;
    const Body* body = match.body(place);
    robot.present = body != nullptr;
    // Without a body, position, heading, damage, alive and destroyed_at keep their defaults (alive
    // false, destroyed_at -1).
    if (body != nullptr) {
      robot.at = body->at;
      robot.heading = body->heading;
      robot.damage = body->damage;
      robot.alive = body->alive;
      robot.destroyed_at = body->destroyed_at;
      robot.moving = body->speed > 0;
    }
    // With no controller, the state stays kRunning by default and last_printed stays empty; reason
    // carries the entrant's problem.
    if (entrant.controller == nullptr) {
      robot.reason = entrant.problem;
    } else {
      robot.state = entrant.controller->state();
      // Fault text is read only for a faulted program, so other programs keep an empty reason.
      if (robot.state == ProgramState::kFaulted) robot.reason = entrant.controller->fault();
      robot.last_printed = entrant.controller->last_printed();
    }
    robot.score = scores[static_cast<std::size_t>(place)];
    robot.stats = stats[static_cast<std::size_t>(place)];
    scene.robots.push_back(std::move(robot));
  }
  const std::vector<int> places = command_line_places(match);
  for (const Shell& shell : match.world().shells())
    scene.shells.push_back({shell.at, command_line_place(places, shell.owner), shell.power});
  for (const Burst& burst : match.world().bursts())
    scene.bursts.push_back({burst.at, command_line_place(places, burst.owner), burst.power});
  return scene;
}

namespace {
bool same_point(Point a, Point b) { return a.x == b.x && a.y == b.y; }
}  // namespace

bool same_scene(const Scene& a, const Scene& b) {
  // Robot counts are compared before the loop, so b.robots[i] stays in range; shells and bursts
  // compare by their own operator==.
  if (a.tick != b.tick || a.rules != b.rules || a.robots.size() != b.robots.size() ||
      a.shells != b.shells || a.bursts != b.bursts)
    return false;
  for (std::size_t i = 0; i < a.robots.size(); ++i) {
    const SceneRobot& x = a.robots[i];
    const SceneRobot& y = b.robots[i];
    if (x.name != y.name || x.present != y.present || !same_point(x.at, y.at) ||
        x.heading != y.heading || x.damage != y.damage || x.alive != y.alive || x.destroyed_at != y.destroyed_at ||
        x.moving != y.moving || x.state != y.state || x.reason != y.reason ||
        x.last_printed != y.last_printed || x.score != y.score || !(x.stats == y.stats))
      return false;
  }
  return true;
}

}  // namespace gearfray::arena
