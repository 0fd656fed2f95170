/*
 * Plays a match tick by tick over robot bodies, shells in flight and per-robot statistics, all
 * kept in vectors indexed by robot. Between ticks, robot programs act through calls such as scan,
 * fire, drive, send_message and receive; these change a body's wishes or queue shells and notices.
 * advance then moves each living robot (speed, turning, walls, robot collisions), steps the shells
 * and bursts those that arrived, drains a quiet field, destroys robots at maximum damage and
 * counts reloads down. Last, it delivers the heard and pinged notices stamped with the tick just
 * played. Events gathered in pending_ become events_ only when a tick ends.
 */
#include "world/world.h"

#include <algorithm>

#include "world/geometry.h"
#include "rules/random.h"

namespace gearfray::arena {
namespace {

// Positions run from 0 to this value inclusive, so a robot's centre stays inside a field
// kFieldSize units wide.
constexpr std::int64_t kFieldLimit = (kFieldSize - 1) * kSubunits;

std::int64_t squared_distance(Point a, Point b) {
  std::int64_t dx = a.x - b.x;
  std::int64_t dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// Turns a radius in units into squared subunits, so distances can be compared without a square
// root. kSubunits is 64-bit, so the product is computed in 64 bits.
std::int64_t squared_units(int units) { return units * kSubunits * units * kSubunits; }

// Damage of a burst of `power` this far (squared subunits) from a robot.
int blast_damage(std::int64_t squared, int power) {
  const rules::ShellPower& kind = rules::shell_power(power);
  if (squared <= squared_units(kind.near_radius)) return kind.near_damage;
  if (squared <= squared_units(kind.mid_radius)) return kind.mid_damage;
  if (squared <= squared_units(kind.far_radius)) return kind.far_damage;
  return 0;
}

// The direction from `from` towards `to`.
int bearing_to(Point from, Point to) { return bearing(to.x - from.x, to.y - from.y); }

// `length` subunits in direction `degrees`, as a displacement.
Point along(int degrees, std::int64_t length) {
  // Scales the fixed-point cosine and sine by `length` and rounds to the nearest subunit.
  return {divide_rounded(cos_scaled(degrees) * length, kTrigScale),
          divide_rounded(sin_scaled(degrees) * length, kTrigScale)};
}

}  // namespace

// The returned index is what every other call takes. The id is the index plus one, and the team
// starts as the index, so each robot begins alone on its team. The statistics, attacker,
// rival-damage and kill vectors grow together with bodies_.
int World::add_robot(Point at, int heading) {
  Body body;
  body.at = at;
  body.heading = normal_degrees(heading);
  body.wanted_heading = body.heading;
  body.id = robot_count() + 1;
  body.team = robot_count();
  bodies_.push_back(body);
  stats_.emplace_back();
  last_hurt_by_.push_back(-1);
  rival_damage_.push_back(0);
  rivals_destroyed_.push_back(0);
  return robot_count() - 1;
}

int World::alive_count() const {
  return static_cast<int>(std::count_if(bodies_.begin(), bodies_.end(),
                                        [](const Body& body) { return body.alive; }));
}

// Width is clamped to 0..kMaxScanWidth and accepts targets up to `width` degrees either side of
// `direction`. Among living others the nearest by rounded whole units wins, with earlier indices
// kept on ties.
int World::scan(int index, int direction, int width) {
  direction = normal_degrees(direction);
  width = std::clamp(width, 0, kMaxScanWidth);
  Body& self = bodies_[index];
  std::int64_t nearest = 0;
  int seen = -1;
  for (int other = 0; other < robot_count(); ++other) {
    const Body& target = bodies_[other];
    if (other == index || !target.alive) continue;
    std::int64_t dx = target.at.x - self.at.x;
    std::int64_t dy = target.at.y - self.at.y;
    if (angle_between(bearing(dx, dy), direction) > width) continue;
    std::int64_t distance = divide_rounded(isqrt(dx * dx + dy * dy), kSubunits);
    if (nearest == 0 || distance < nearest) {
      nearest = distance;
      seen = other;
    }
  }
  // A nearest distance of 0 is reported as nobody, so a scan returning 0 always leaves the target
  // senses at -1.
  if (nearest == 0) seen = -1;
  self.seen_id = seen < 0 ? -1 : bodies_[seen].id;
  self.seen_heading = seen < 0 ? -1 : bodies_[seen].heading;
  self.seen_speed = seen < 0 ? -1 : bodies_[seen].speed;
  self.seen_damage = seen < 0 ? -1 : bodies_[seen].damage;
  // The ping carries the direction from the found robot back to the scanner and waits in notices_
  // until advance delivers it.
  if (seen >= 0) notices_.push_back({seen, bearing_to(bodies_[seen].at, self.at), false});
  return static_cast<int>(nearest);
}

int World::heard_error(int shooter, int listener, std::int64_t distance) const {
  // The widest error grows with the distance in whole units, truncated. For example, 30 units at 3
  // per 100 gives 0, and the direction is then exact.
  const std::int64_t most = distance / kSubunits * kHeardErrorPer100Units / 100;
  if (most == 0) return 0;
  // The key depends only on the seed, the tick, the shooter and the listener, so a replay with the
  // same seed hears the same errors.
  std::uint64_t key = seed_;
  for (std::uint64_t part : {std::uint64_t(tick_), std::uint64_t(shooter), std::uint64_t(listener)})
    key = rules::mix64(key ^ (part + 0x9E3779B97F4A7C15ULL));
  // Taking the key modulo 2 * most + 1 and subtracting `most` yields an error from -most to most;
  // with most 30 that is one of 61 values.
  return static_cast<int>(static_cast<std::int64_t>(key % std::uint64_t(2 * most + 1)) - most);
}

// Fails without effect for a dead robot, a reloading one, or one at its shell limit. Otherwise it
// queues a shell from the robot's position, sets the reload that the power's table entry gives,
// and queues a heard notice for every other living robot.
bool World::fire(int index, int direction, int distance, int power) {
  Body& body = bodies_[index];
  if (!body.alive || body.reload > 0 || body.shells_in_flight >= kMaxShellsInFlight) return false;
  distance = std::clamp(distance, 0, kMaxFireRange);
  // In the second edition every shot uses kDefaultFirePower, so its damage, blast and reload are
  // that power's whatever was asked.
  power = edition_ == kRulesEditionSecond ? kDefaultFirePower
                                          : std::clamp(power, kMinFirePower, kMaxFirePower);
  Shell shell;
  shell.owner = index;
  shell.power = power;
  shell.from = body.at;
  shell.at = body.at;
  shell.length = distance * kSubunits;
  Point offset = along(direction, shell.length);
  shell.to = {body.at.x + offset.x, body.at.y + offset.y};
  shells_.push_back(shell);
  body.reload = rules::shell_power(power).reload_ticks;
  ++body.shells_in_flight;
  for (int other = 0; other < robot_count(); ++other) {
    const Body& listener = bodies_[other];
    if (other == index || !listener.alive) continue;
    const int error = heard_error(index, other, isqrt(squared_distance(body.at, listener.at)));
    // Each listener hears the direction from itself towards the gunner, shifted by an error drawn
    // for this shooter, listener and tick.
    notices_.push_back({other, normal_degrees(bearing_to(listener.at, body.at) + error), true});
  }
  ++stats_[index].shells_fired;
  ++pending_.shells_fired;
  return true;
}

// Only records the wish; move approaches it at kAccelerationPerTick per tick and turn at the rate
// for the current speed.
void World::drive(int index, int direction, int speed) {
  Body& body = bodies_[index];
  body.wanted_heading = normal_degrees(direction);
  body.wanted_speed = std::clamp(speed, 0, kMaxSpeed);
}

int World::send_message(int index, const int* values, int count) {
  Message message;
  message.sender = bodies_[index].id;
  // The stored count is kept between 1 and kMaxMessageValues, and at most that many values are
  // copied.
  message.count = std::clamp(count, 1, kMaxMessageValues);
  for (int i = 0; i < std::min(count, kMaxMessageValues); ++i) message.values[i] = values[i];
  int reached = 0;
  for (int other = 0; other < robot_count(); ++other) {
    Body& mate = bodies_[other];
    // Only living teammates other than the sender receive it. A full inbox drops its oldest
    // message first, so each inbox keeps the newest kTeamQueueSize.
    if (other == index || !mate.alive || mate.team != bodies_[index].team) continue;
    if (static_cast<int>(mate.inbox.size()) >= kTeamQueueSize) mate.inbox.pop_front();
    mate.inbox.push_back(message);
    ++reached;
  }
  return reached;
}

int World::receive(int index) {
  Body& body = bodies_[index];
  // The last taken message is cleared before the inbox is checked, so a receive on an empty inbox
  // also makes message and sender report none.
  body.taken = {};
  if (body.inbox.empty()) return -1;
  body.taken = body.inbox.front();
  body.inbox.pop_front();
  return body.taken.values[0];
}

int World::message(int index, int i) const {
  const Message& taken = bodies_[index].taken;
  if (taken.sender < 0) return -1;
  return i >= 1 && i <= taken.count ? taken.values[i - 1] : 0;
}

int World::teammate(int index, int id) const {
  for (int other = 0; other < robot_count(); ++other) {
    // Compares teams of the robot with this id and the asker; the bool becomes 1 or 0, and an id
    // matching no other robot gives 0.
    if (other != index && bodies_[other].id == id) return bodies_[other].team == bodies_[index].team;
  }
  return 0;
}

// advance stamps bumps with the tick being played and then increments tick_, so a bump is seen
// during the tick after it.
int World::bumped(int index) const { return bodies_[index].bumped_tick == tick_ - 1 ? 1 : 0; }

void World::note_hit(int index, int direction) {
  bodies_[index].hit_tick = tick_;
  bodies_[index].hit_direction = normal_degrees(direction);
}

// Damage is capped at kMaxDamage, and only the part actually added counts anywhere; when nothing
// is added, no event is queued and no credit is given. Credit goes to `by` only when it is another
// robot's index. That robot then becomes the one credited with a kill, and the fight tick moves,
// restarting the quiet time before a drain.
void World::hurt(int index, int damage, int by) {
  Body& body = bodies_[index];
  int before = body.damage;
  body.damage = std::min(kMaxDamage, body.damage + damage);
  int taken = body.damage - before;
  if (taken <= 0) return;
  stats_[index].damage_taken += taken;
  pending_.hurt.push_back(index);
  if (by >= 0 && by != index) {
    stats_[by].damage_dealt += taken;
    if (bodies_[by].team != body.team) rival_damage_[by] += taken;
    last_hurt_by_[index] = by;
    last_fight_tick_ = tick_;
  }
}

void World::turn(Body& body) const {
  // The second edition turns at once, but only at or below kTurnSpeedLimit; above it the heading
  // is left as it was.
  if (edition_ == kRulesEditionSecond) {
    if (body.speed <= kTurnSpeedLimit) body.heading = body.wanted_heading;
    return;
  }
  // The rate falls linearly from kTurnRateAtRest at speed 0 to kTurnRateAtFullSpeed at kMaxSpeed,
  // using integer division.
  const int rate =
      kTurnRateAtRest - (kTurnRateAtRest - kTurnRateAtFullSpeed) * body.speed / kMaxSpeed;
  int change = normal_degrees(body.wanted_heading - body.heading);  // counter-clockwise
  // Only a change over half a circle goes clockwise. Heading 0 towards 300 becomes -60 and is
  // clamped to -rate, while exactly 180 stays counter-clockwise.
  if (change > kFullCircle / 2) change -= kFullCircle;              // clockwise
  body.heading = normal_degrees(body.heading + std::clamp(change, -rate, rate));
}

void World::move(int index) {
  Body& body = bodies_[index];
  // Speed moves towards the wanted speed by at most kAccelerationPerTick per tick, and the turn
  // uses this new speed.
  body.speed = std::clamp(body.wanted_speed, body.speed - kAccelerationPerTick,
                          body.speed + kAccelerationPerTick);
  turn(body);
  if (body.speed == 0) return;

  // At full speed a step is kFullSpeedUnitsPerTick units, scaled down in proportion to the speed
  // and given in subunits.
  Point step = along(body.heading,
                     body.speed * kFullSpeedUnitsPerTick * kSubunits / kMaxSpeed);
  Point next{body.at.x + step.x, body.at.y + step.y};
  bool hit = false;
  if (next.x < 0 || next.x > kFieldLimit || next.y < 0 || next.y > kFieldLimit) {
    // Towards the wall it ran into (between two walls in a corner).
    const int wall_x = next.x < 0 ? -1 : next.x > kFieldLimit ? 1 : 0;
    const int wall_y = next.y < 0 ? -1 : next.y > kFieldLimit ? 1 : 0;
    next.x = std::clamp(next.x, std::int64_t{0}, kFieldLimit);
    next.y = std::clamp(next.y, std::int64_t{0}, kFieldLimit);
    hurt(index, kCollisionDamage);
    note_hit(index, bearing(wall_x, wall_y));
    hit = true;
    ++pending_.collisions;
  }
  // Robots move in index order, so a robot is checked against the new positions of robots with
  // lower indices. On contact the mover stays where it was, and each robot takes collision damage
  // credited to the other, which counts as a fight.
  for (int other = 0; other < robot_count(); ++other) {
    if (other == index || !bodies_[other].alive) continue;
    if (squared_distance(next, bodies_[other].at) < squared_units(kCollisionDistance)) {
      hurt(index, kCollisionDamage, other);
      hurt(other, kCollisionDamage, index);
      const Point there = bodies_[other].at;
      note_hit(index, bearing(there.x - body.at.x, there.y - body.at.y));
      note_hit(other, bearing(body.at.x - there.x, body.at.y - there.y));
      bodies_[other].bumped_tick = tick_;
      next = body.at;
      hit = true;
      ++pending_.collisions;
    }
  }
  body.at = next;
  // Any wall or robot contact stops the mover and clears its wanted speed; the robot it ran into
  // keeps moving and is only marked as bumped.
  if (hit) {
    body.bumped_tick = tick_;
    body.speed = 0;
    body.wanted_speed = 0;
  }
}

// Frees one of the gunner's shell slots and restarts its shell feedback at this tick. Every living
// robot, the gunner too, takes the blast by its distance from the burst point.
void World::burst(const Shell& shell) {
  bursts_.push_back({shell.owner, shell.power, shell.to});
  Body& gunner = bodies_[shell.owner];
  --gunner.shells_in_flight;
  gunner.shell_damage = 0;
  gunner.shell_tick = tick_;
  for (int index = 0; index < robot_count(); ++index) {
    if (!bodies_[index].alive) continue;
    const int damage = blast_damage(squared_distance(shell.to, bodies_[index].at), shell.power);
    // A hit is counted for each other robot in range, even one already at the maximum.
    // shell_damage adds only the damage actually taken, and never the gunner's own.
    if (damage > 0 && index != shell.owner) ++stats_[shell.owner].hits;
    const int before = bodies_[index].damage;
    hurt(index, damage, shell.owner);
    if (index != shell.owner) gunner.shell_damage += bodies_[index].damage - before;
    if (damage > 0)
      note_hit(index, bearing(shell.to.x - bodies_[index].at.x, shell.to.y - bodies_[index].at.y));
  }
}

// Drains at the quiet time's end and every kDrainInterval ticks after, to every living robot, with
// damage capped at kMaxDamage. It bypasses hurt, so it queues no events, credits nobody and does
// not restart the quiet time.
void World::drain() {
  const int from = drain_from();
  if (tick_ < from || (tick_ - from) % kDrainInterval != 0) return;
  for (int index = 0; index < robot_count(); ++index) {
    Body& body = bodies_[index];
    if (!body.alive) continue;
    const int before = body.damage;
    body.damage = std::min(kMaxDamage, body.damage + kDrainDamage);
    stats_[index].damage_taken += body.damage - before;
  }
}

void World::advance() {
  // bursts() shows only what burst in this tick.
  bursts_.clear();
  for (int index = 0; index < robot_count(); ++index) {
    if (bodies_[index].alive) move(index);
  }

  std::size_t kept = 0;
  // Shells advance by their power's speed, capped at their length, and burst in the tick they
  // arrive. Survivors are packed to the front in their order. A zero-length shell bursts in its
  // first tick, so the division by length below never sees zero.
  for (std::size_t i = 0; i < shells_.size(); ++i) {
    Shell shell = shells_[i];
    shell.travelled = std::min(
        shell.length,
        shell.travelled + rules::shell_power(shell.power).units_per_tick * kSubunits);
    if (shell.travelled == shell.length) {
      burst(shell);
      continue;
    }
    shell.at = {shell.from.x + (shell.to.x - shell.from.x) * shell.travelled / shell.length,
                shell.from.y + (shell.to.y - shell.from.y) * shell.travelled / shell.length};
    shells_[kept++] = shell;
  }
  shells_.resize(kept);
  // The drain comes before the destruction check, so a robot drained to the maximum is destroyed
  // in the same tick.
  if (edition_ != kRulesEditionSecond) drain();

  for (Body& body : bodies_) {
    if (body.alive && body.damage >= kMaxDamage) {
      body.alive = false;
      body.destroyed_at = tick_;
      body.speed = 0;
      body.wanted_speed = 0;
      int index = static_cast<int>(&body - bodies_.data());
      pending_.destroyed.push_back(index);
      // The kill is credited to whoever last did this robot damage through hurt, even if the final
      // damage came from a drain.
      const int killer = last_hurt_by_[index];
      if (killer >= 0) {
        ++stats_[killer].robots_destroyed;
        if (bodies_[killer].team != body.team) ++rivals_destroyed_[killer];
      }
      died_id_ = body.id;
      died_tick_ = tick_;
    }
    // Reload counts down for every body, dead or alive.
    if (body.reload > 0) --body.reload;
  }
  // Notices are stamped with the tick just played, before it is incremented, so senses report the
  // tick of the shot or scan from the next tick on.
  for (const Notice& notice : notices_) {
    Body& body = bodies_[notice.index];
    (notice.heard ? body.heard_direction : body.pinged_direction) = notice.direction;
    (notice.heard ? body.heard_tick : body.pinged_tick) = tick_;
  }
  notices_.clear();
  ++tick_;
  // Publishes this tick's events and starts an empty set for the next tick.
  events_ = std::move(pending_);
  pending_ = {};
}

}  // namespace gearfray::arena
