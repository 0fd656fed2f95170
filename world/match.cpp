/*
 * Sets up and runs one match. The constructor draws start places and headings from the seed, adds
 * each loaded entrant's robot to the world, and gives it an id and a team. field_ maps each
 * entrant index to its robot index in world_, with -1 for an entrant that was not loaded, and
 * every per-entrant query goes through it. tick runs the running programs and then advances the
 * world once. over, scores and statistics read the world as it stands, so they can be asked at any
 * tick.
 */
#include "world/match.h"

#include <algorithm>
#include <cctype>

#include "rules/random.h"

namespace gearfray::arena {
namespace {

bool same_robot(const std::string& a, const std::string& b) {
  // Passing both ranges to std::equal makes names of different lengths unequal. The cast to
  // unsigned char keeps tolower defined for negative chars.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// One budget of attempts is shared by all robots' draws, not given to each robot.
constexpr int kPlacementTries = 1000;
// The world's draws for heard shots come from the match's seed, apart from
// the start places'.
constexpr std::uint64_t kHearingSeedSalt = 0x6865617264ULL;

// Squared distances in subunits avoid a square root. A candidate exactly kStartSeparation away is
// accepted.
bool far_enough(const std::vector<Point>& placed, Point candidate) {
  for (Point other : placed) {
    std::int64_t dx = other.x - candidate.x;
    std::int64_t dy = other.y - candidate.y;
    std::int64_t separation = kStartSeparation * kSubunits;
    if (dx * dx + dy * dy < separation * separation) return false;
  }
  return true;
}

// Corners and centre: used only when the draws keep landing too close.
Point fallback_position(int place) {
  constexpr int kLow = kStartMargin;
  constexpr int kHigh = kFieldSize - 1 - kStartMargin;
  constexpr int kMiddle = kFieldSize / 2;
  const Point places[kMaxRobots] = {at_units(kLow, kLow), at_units(kHigh, kHigh),
                                    at_units(kLow, kHigh), at_units(kHigh, kLow),
                                    at_units(kMiddle, kMiddle)};
  // The place is taken modulo the table's size, so a count past kMaxRobots reuses places.
  return places[place % kMaxRobots];
}

}  // namespace

std::vector<Point> start_positions(int count, Random& random) {
  constexpr int kSpan = kFieldSize - 2 * kStartMargin;
  std::vector<Point> placed;
  for (int tries = 0; tries < kPlacementTries && static_cast<int>(placed.size()) < count; ++tries) {
    // A rejected candidate is dropped, and the next attempt draws afresh.
    Point candidate = at_units(kStartMargin + random.below(kSpan), kStartMargin + random.below(kSpan));
    if (far_enough(placed, candidate)) placed.push_back(candidate);
  }
  // If the budget runs out, every drawn place is discarded, not only the missing ones, so the
  // places are either all drawn or all fixed.
  if (static_cast<int>(placed.size()) < count) {
    placed.clear();
    for (int place = 0; place < count; ++place) placed.push_back(fallback_position(place));
  }
  return placed;
}

// The world's seed is mixed from the match seed with a salt, so its draws do not shift the start
// places drawn below.
Match::Match(std::vector<Entrant> entrants, std::uint64_t seed, int tick_limit, int edition)
    : entrants_(std::move(entrants)),
      field_(entrants_.size(), -1),
      world_(edition, rules::mix64(seed ^ kHearingSeedSalt)),
      tick_limit_(tick_limit) {
  // The draws come in a fixed order: all start places first, then one heading per loaded robot in
  // entrant order. Reordering them changes every match for a given seed.
  Random random(seed);
  int present = 0;
  for (const Entrant& entrant : entrants_) present += entrant.controller != nullptr;
  std::vector<Point> places = start_positions(present, random);
  int next = 0;
  for (std::size_t index = 0; index < entrants_.size(); ++index) {
    if (entrants_[index].controller == nullptr) continue;
    // next advances only for loaded entrants, so each takes the next unused place.
    field_[index] = world_.add_robot(places[next++], random.below(kFullCircle));
    // Its number is its place on the command line; copies of one robot
    // (the same name, in any letter case) make a team.
    Body& body = world_.robot(field_[index]);
    // An entrant that was not loaded still uses up its number, so ids can have gaps.
    body.id = static_cast<int>(index) + 1;
    // The team is the index of the first entrant with the same name, whether or not that entrant
    // was loaded. The loop reaches index itself, so a robot with no earlier copy gets its own
    // index.
    for (std::size_t first = 0; first <= index; ++first) {
      if (same_robot(entrants_[first].name, entrants_[index].name)) {
        body.team = static_cast<int>(first);
        break;
      }
    }
  }
}

const Body* Match::body(int index) const {
  return field_[index] < 0 ? nullptr : &world_.robot(field_[index]);
}

void Match::tick() {
  // An ended match does not advance, and its tick count stands still.
  if (over()) return;
  for (std::size_t index = 0; index < entrants_.size(); ++index) {
    RobotController* controller = entrants_[index].controller.get();
    int on_field = field_[index];
    // The null check comes first, so on_field is known to be >= 0 when it is used.
    if (controller == nullptr || !world_.robot(on_field).alive) continue;
    // Ended or faulted programs stay on the field but no longer act.
    if (controller->state() != ProgramState::kRunning) continue;
    RobotBody body(world_, on_field);
    controller->tick(body);
  }
  // The world moves on once per tick, after every program has had its turn.
  world_.advance();
}

std::vector<PrintedValue> Match::log(int index) const {
  const RobotController* controller = entrants_[index].controller.get();
  return controller ? controller->log() : std::vector<PrintedValue>{};
}

bool Match::over() const {
  if (world_.tick() >= tick_limit_) return true;
  if (world_.edition() == kRulesEditionSecond) return world_.alive_count() <= 1;
  // Over unless two robots still on the field are of different teams;
  // asked every tick, so it takes no memory.
  const Body* first = nullptr;
  // Each living robot's team is compared with the first living robot's team. With zero or one
  // robots alive, the loop ends and the match is over.
  for (int index = 0; index < world_.robot_count(); ++index) {
    const Body& robot = world_.robot(index);
    if (!robot.alive) continue;
    if (first == nullptr) {
      first = &robot;
    } else if (robot.team != first->team) {
      return false;
    }
  }
  return true;
}

std::vector<int> Match::scores() const {
  std::vector<int> scores(entrants_.size(), 0);
  for (std::size_t index = 0; index < entrants_.size(); ++index) {
    const Body* self = body(static_cast<int>(index));
    if (self == nullptr) continue;
    for (std::size_t other = 0; other < entrants_.size(); ++other) {
      const Body* rival = body(static_cast<int>(other));
      if (other == index || rival == nullptr || rival->alive) continue;
      // A rival is outlived only if it was destroyed, and either self is alive or the rival was
      // destroyed strictly earlier. A robot destroyed in the same tick earns no point. With
      // destruction ticks {30, 10, alive, 20, 40}, the robot destroyed at 30 scores 2.
      if (self->alive || rival->destroyed_at < self->destroyed_at) ++scores[index];
    }
    if (world_.edition() != kRulesEditionSecond) {
      const int on_field = field_[index];
      // The damage term is truncated by integer division, and it counts only damage dealt to other
      // teams.
      scores[index] = scores[index] * kOutlivedPoints +
                      world_.rival_damage(on_field) / kDamagePerPoint +
                      world_.rivals_destroyed(on_field) * kDestroyedPoints;
    }
  }
  return scores;
}

std::vector<RobotStats> Match::statistics() const {
  std::vector<RobotStats> all(entrants_.size());
  for (std::size_t index = 0; index < entrants_.size(); ++index) {
    const Body* self = body(static_cast<int>(index));
    if (self == nullptr) continue;
    all[index] = world_.stats(field_[index]);
    // A living robot has survived every tick so far, and a destroyed one survived up to its
    // destruction tick.
    all[index].ticks_survived = self->alive ? world_.tick() : self->destroyed_at;
  }
  return all;
}

// The world holds only loaded entrants, so this is the number taking part.
int Match::present_count() const { return world_.robot_count(); }

}  // namespace gearfray::arena
