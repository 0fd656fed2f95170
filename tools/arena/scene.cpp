/*
 * Builds a Scene snapshot of a Match and compares two snapshots. scene_of walks the entrants in
 * place order, copying each name, the body's position, damage and life if it has a body, the
 * program state with its fault or load problem, the last printed value, the score and the
 * statistics, and then the positions of the shells in flight. same_scene compares every member,
 * robot and shell order included, so a caller can tell whether anything shown has changed.
 * present_count and left_count count robots that have a body, and those that are also alive.
 */
#include "tools/arena/scene.h"

#include <algorithm>

namespace gearfray::arena {

int Scene::present_count() const {
  return static_cast<int>(std::count_if(robots.begin(), robots.end(),
                                        [](const SceneRobot& robot) { return robot.present; }));
}

int Scene::left_count() const {
  return static_cast<int>(std::count_if(robots.begin(), robots.end(), [](const SceneRobot& robot) {
    return robot.present && robot.alive;
  }));
}

Scene scene_of(const Match& match) {
  Scene scene;
  scene.tick = match.world().tick();
  // Fetched once, before the loop, and indexed by place below, so each must hold an entry for
  // every entrant.
  const std::vector<int> scores = match.scores();
  const std::vector<RobotStats> stats = match.statistics();
  for (int place = 0; place < match.entrant_count(); ++place) {
    const Entrant& entrant = match.entrant(place);
    SceneRobot robot;
    robot.name = entrant.name;
    const Body* body = match.body(place);
    // With no body, the position, damage, alive, destroyed_at and moving keep their defaults
    // (alive false, destroyed_at -1), so such a robot never counts in left_count.
    robot.present = body != nullptr;
    if (body != nullptr) {
      robot.at = body->at;
      robot.damage = body->damage;
      robot.alive = body->alive;
      robot.destroyed_at = body->destroyed_at;
      robot.moving = body->speed > 0;
    }
    // A robot that failed to load keeps the default state kRunning; its reason is the load
    // problem.
    if (entrant.controller == nullptr) {
      robot.reason = entrant.problem;
    } else {
      robot.state = entrant.controller->state();
      // A reason is kept only for a fault; a running or ended program leaves it empty.
      if (robot.state == ProgramState::kFaulted) robot.reason = entrant.controller->fault();
      const std::vector<PrintedValue> printed = match.log(place);
      // Only the newest printed value is kept; an empty log leaves it unset.
      if (!printed.empty()) robot.last_printed = printed.back();
    }
    robot.score = scores[static_cast<std::size_t>(place)];
    robot.stats = stats[static_cast<std::size_t>(place)];
    scene.robots.push_back(std::move(robot));
  }
  for (const Shell& shell : match.world().shells()) scene.shells.push_back(shell.at);
  return scene;
}

namespace {
bool same_point(Point a, Point b) { return a.x == b.x && a.y == b.y; }
}  // namespace

bool same_scene(const Scene& a, const Scene& b) {
  // The size checks come first so the loops below can index b with a's indices.
  if (a.tick != b.tick || a.robots.size() != b.robots.size() || a.shells.size() != b.shells.size())
    return false;
  for (std::size_t i = 0; i < a.shells.size(); ++i) {
    if (!same_point(a.shells[i], b.shells[i])) return false;
  }
  for (std::size_t i = 0; i < a.robots.size(); ++i) {
    const SceneRobot& x = a.robots[i];
    const SceneRobot& y = b.robots[i];
    if (x.name != y.name || x.present != y.present || !same_point(x.at, y.at) ||
        x.damage != y.damage || x.alive != y.alive || x.destroyed_at != y.destroyed_at ||
        x.moving != y.moving || x.state != y.state || x.reason != y.reason ||
        x.last_printed != y.last_printed || x.score != y.score || !(x.stats == y.stats))
      return false;
  }
  return true;
}

}  // namespace gearfray::arena
