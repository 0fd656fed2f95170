// The league's schedule: which robots play each game, drawn from one seed
// so that the same seed and field always give the same games.
#ifndef GEARFRAY_PROGRAMS_LEAGUE_SCHEDULE_H
#define GEARFRAY_PROGRAMS_LEAGUE_SCHEDULE_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gearfray::league {

inline constexpr int kMinGameSize = 2;
inline constexpr int kMaxGameSize = 5;

// One game: its number (from 1), the seed its arena run uses, and the
// robots in the order they are named to the arena program.
struct Game {
  int number = 0;
  std::uint64_t seed = 0;
  std::vector<std::string> robots;
  bool operator==(const Game&) const = default;
};

// The seed of game `number` of the league drawn from `league_seed`: it
// depends on nothing else, so a game plays the same however many run at
// once and on whichever machine.
std::uint64_t game_seed(std::uint64_t league_seed, int number);

// Every robot plays at least `games_per_robot` games of `size` robots (a
// few play one more, so that the last games are full), and the opponents
// are drawn so that every pair meets about equally often. With games of
// two, every whole round robin that fits is played first: with 5 robots
// and 8 games each, every pair meets exactly twice. `robots` holds at
// least `size` distinct names; `size` is 2 to 5.
std::vector<Game> make_schedule(const std::vector<std::string>& robots, int games_per_robot,
                                int size, std::uint64_t league_seed);

// The same games one at a time, in memory that grows with the field (and,
// for games of two, with one round robin), never with the games: a plan of
// millions of games is written as it is drawn.
class ScheduleStream {
 public:
  ScheduleStream(const std::vector<std::string>& robots, int games_per_robot, int size,
                 std::uint64_t league_seed);
  ~ScheduleStream();
  ScheduleStream(const ScheduleStream&) = delete;
  ScheduleStream& operator=(const ScheduleStream&) = delete;
  // The next game; nullopt once every game is drawn.
  std::optional<Game> next();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A game as one line of a plan: "NUMBER SEED ROBOT... ." separated by
// blanks; the lone "." at its end (never a robot's name) tells a whole
// line from one cut short.
std::string plan_line(const Game& game);
// The game of such a line; nullopt when it is not one (too few or too many
// robots, a robot twice, a number that does not read, no "." at the end).
std::optional<Game> parse_plan_line(std::string_view line);

}  // namespace gearfray::league

#endif
