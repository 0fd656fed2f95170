/*
 * Draws a league's games from one seed so that the same field and seed always give the same games.
 * State hands out games of two as whole round robins first, each round's pairs shuffled and each
 * pair's order decided by a coin, then asks Drawer for games picked by fewest games played and
 * fewest meetings. Drawer's one Random serves every shuffle, coin and key, so the order of these
 * calls decides every later game. ScheduleStream numbers each drawn game from 1 and seeds it with
 * game_seed, and plan_line and parse_plan_line turn a game into a blank-separated line ending in
 * "." and back.
 */
#include "programs/league/schedule.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <tuple>

#include "rules/random.h"

namespace gearfray::league {

namespace {

constexpr char kPlanLineEnd[] = ".";

// Picks the next game's robots: the robot that has played least first,
// then one at a time the robot that has played least and met the chosen
// ones least, a seeded random key deciding among equals.
class Drawer {
 public:
  Drawer(std::size_t field, std::uint64_t seed)
      : played_(field, 0), met_(field, std::vector<int>(field, 0)), random_(seed) {}

  // Each ordered pair is counted once from each side, so met_[a][b] always equals met_[b][a].
  void count(const std::vector<std::size_t>& chosen) {
    for (std::size_t a : chosen) {
      ++played_[a];
      for (std::size_t b : chosen) {
        if (a != b) ++met_[a][b];
      }
    }
  }

  std::vector<std::size_t> draw(int size) {
    std::vector<std::size_t> chosen;
    std::vector<std::uint64_t> keys(played_.size());
    // One key per robot is drawn for every game, chosen or not, so each draw takes as many random
    // numbers as the field has robots.
    for (std::uint64_t& key : keys) key = random_.next();
    while (static_cast<int>(chosen.size()) < size) {
      std::optional<std::size_t> best;
      std::tuple<int, int, std::uint64_t> best_key;
      for (std::size_t robot = 0; robot < played_.size(); ++robot) {
        if (std::find(chosen.begin(), chosen.end(), robot) != chosen.end()) continue;
        int meetings = 0;
        for (std::size_t other : chosen) meetings += met_[robot][other];
        // Tuples compare in order: a robot with 3 games beats one with 4 whatever their meetings,
        // and the random key only splits robots equal on both counts.
        std::tuple<int, int, std::uint64_t> key{played_[robot], meetings, keys[robot]};
        if (!best || key < best_key) {
          best = robot;
          best_key = key;
        }
      }
      // best is set only if some robot is left unchosen, so size must not exceed the field.
      chosen.push_back(*best);
    }
    return chosen;
  }

  // Drawing stops once the least-played robot reaches the target, which is why a few robots play
  // one game more.
  int least_played() const { return *std::min_element(played_.begin(), played_.end()); }
  rules::Random& random() { return random_; }

 private:
  std::vector<int> played_;
  std::vector<std::vector<int>> met_;
  rules::Random random_;
};

// Fisher-Yates from the back with the league's own random numbers.
template <typename T>
void shuffle(std::vector<T>& items, rules::Random& random) {
  for (std::size_t left = items.size(); left > 1; --left) {
    std::swap(items[left - 1], items[static_cast<std::size_t>(random.below(static_cast<int>(left)))]);
  }
}

}  // namespace

std::uint64_t game_seed(std::uint64_t league_seed, int number) {
  // Only the league seed and the game number enter, so a game's seed does not depend on which
  // other games are drawn or played.
  return rules::mix64(league_seed + rules::mix64(static_cast<std::uint64_t>(number)));
}

struct ScheduleStream::State {
  State(const std::vector<std::string>& field, int games, int game_size, std::uint64_t seed)
      : robots(field), games_per_robot(games), size(game_size), league_seed(seed),
        drawer(field.size(), rules::mix64(seed)) {
    const std::size_t count = robots.size();
    // Only whole rounds are counted: with 5 robots and 8 games each, 8 / 4 gives 2 rounds of 10
    // pairs, every robot playing 4 games a round.
    if (size == 2 && count >= 2) rounds_left = games_per_robot / static_cast<int>(count - 1);
  }

  // The next draw: the games of two's whole round robins first, one round
  // at a time, then the games drawn one by one.
  std::optional<std::vector<std::size_t>> draw() {
    // A new round is built only once every pair of the last one is handed out.
    if (next_pair == round.size() && rounds_left > 0) {
      --rounds_left;
      round.clear();
      next_pair = 0;
      for (std::size_t a = 0; a < robots.size(); ++a) {
        for (std::size_t b = a + 1; b < robots.size(); ++b) round.push_back({a, b});
      }
      shuffle(round, drawer.random());
    }
    if (next_pair < round.size()) {
      std::vector<std::size_t> pair = round[next_pair++];
      if (drawer.random().below(2) == 1) std::swap(pair[0], pair[1]);
      drawer.count(pair);
      return pair;
    }
    // Reached only after all round robins are played; for 4 robots and 4 games, one round of 3
    // each, then drawn games until all have 4.
    if (drawer.least_played() >= games_per_robot) return std::nullopt;
    std::vector<std::size_t> chosen = drawer.draw(size);
    drawer.count(chosen);
    // The order on the arena's command line is drawn too, so that no robot
    // always has the same starting place.
    shuffle(chosen, drawer.random());
    return chosen;
  }

  std::vector<std::string> robots;
  int games_per_robot;
  int size;
  std::uint64_t league_seed;
  Drawer drawer;
  int rounds_left = 0;
  std::vector<std::vector<std::size_t>> round;
  std::size_t next_pair = 0;
  int number = 0;
};

ScheduleStream::ScheduleStream(const std::vector<std::string>& robots, int games_per_robot, int size,
                               std::uint64_t league_seed)
    : state_(std::make_unique<State>(robots, games_per_robot, size, league_seed)) {}

ScheduleStream::~ScheduleStream() = default;

std::optional<Game> ScheduleStream::next() {
  std::optional<std::vector<std::size_t>> chosen = state_->draw();
  if (!chosen) return std::nullopt;
  Game game;
  // The counter grows only for games returned, so numbers run 1, 2, 3 without gaps.
  game.number = ++state_->number;
  game.seed = game_seed(state_->league_seed, game.number);
  for (std::size_t robot : *chosen) game.robots.push_back(state_->robots[robot]);
  return game;
}

std::vector<Game> make_schedule(const std::vector<std::string>& robots, int games_per_robot,
                                int size, std::uint64_t league_seed) {
  std::vector<Game> games;
  ScheduleStream stream(robots, games_per_robot, size, league_seed);
  while (std::optional<Game> game = stream.next()) games.push_back(std::move(*game));
  return games;
}

std::string plan_line(const Game& game) {
  std::string line = std::to_string(game.number) + " " + std::to_string(game.seed);
  for (const std::string& robot : game.robots) line += " " + robot;
  return line + " " + kPlanLineEnd;
}

std::optional<Game> parse_plan_line(std::string_view line) {
  std::istringstream words{std::string(line)};
  std::vector<std::string> parts;
  for (std::string word; words >> word;) parts.push_back(word);
  if (parts.empty() || parts.back() != kPlanLineEnd) return std::nullopt;
  parts.pop_back();
  // The line must hold a number, a seed and 2 to 5 robots once the end mark is dropped.
  if (parts.size() < 2 + kMinGameSize || parts.size() > 2 + kMaxGameSize) return std::nullopt;
  Game game;
  auto read = [](const std::string& text, auto& value) {
    // The end check refuses trailing text such as "5x"; for the unsigned seed a leading "-" fails
    // to read, and a number too big for the type gives an error.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
  };
  if (!read(parts[0], game.number) || game.number < 1 || !read(parts[1], game.seed)) {
    return std::nullopt;
  }
  game.robots.assign(parts.begin() + 2, parts.end());
  // No robot is named by the end mark, which would let a line cut after
  // it pass for whole.
  if (std::find(game.robots.begin(), game.robots.end(), kPlanLineEnd) != game.robots.end()) return std::nullopt;
  // A robot named twice shrinks the set, so the line is refused.
  std::set<std::string> distinct(game.robots.begin(), game.robots.end());
  if (distinct.size() != game.robots.size()) return std::nullopt;
  return game;
}

}  // namespace gearfray::league
