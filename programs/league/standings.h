// The standings of a league: every robot's rating, games and wins, built
// game by game in the order of the schedule; the leaderboard drawn from
// them for the screen, as CSV and as JSON; and the ratings file that
// carries them from one league to the next.
#ifndef GEARFRAY_PROGRAMS_LEAGUE_STANDINGS_H
#define GEARFRAY_PROGRAMS_LEAGUE_STANDINGS_H

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "programs/league/rating.h"

namespace gearfray::league {

struct GameResult;

struct Standing {
  Rating rating;
  int games = 0;
  int wins = 0;  // games finished first alone (a shared first place is no win)
  bool operator==(const Standing& other) const {
    return rating.mu == other.rating.mu && rating.sigma == other.rating.sigma &&
           games == other.games && wins == other.wins;
  }
};

using Standings = std::map<std::string, Standing>;

// The standings after `results`, rated in order of game number whatever
// order they came in, starting from `start`.
Standings rate_results(const Standings& start, std::vector<GameResult> results);

struct LeaderboardRow {
  int rank = 0;
  std::string robot;
  Standing standing;
};

// The robots of `shown` (every robot of `standings` when empty; one not in
// `standings` as a new robot) by conservative rating, best first; equal
// ratings by name.
std::vector<LeaderboardRow> leaderboard(const Standings& standings,
                                        const std::vector<std::string>& shown = {});

std::string leaderboard_text(const std::vector<LeaderboardRow>& rows);
std::string leaderboard_csv(const std::vector<LeaderboardRow>& rows);
std::string leaderboard_json(const std::vector<LeaderboardRow>& rows);

// The ratings file: {"version":1,"robots":{NAME:{"mu":..,"sigma":..,
// "games":..,"wins":..}}}. nullopt when the text is no ratings file.
std::string ratings_json(const Standings& standings);
std::optional<Standings> parse_ratings(const std::string& text);

}  // namespace gearfray::league

#endif
