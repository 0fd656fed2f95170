/*
 * Replays game results into robot standings and turns standings into ranked leaderboard rows,
 * shown as aligned text, CSV or JSON. rate_results hands each game's earlier ratings and ranks to
 * rate_game in game-number order. leaderboard sorts the rows by conservative rating and numbers
 * them, and the three writers only format the rows they are given.
 */
#include "programs/league/standings.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "files/formatted.h"
#include "programs/league/results.h"

namespace gearfray::league {

namespace {

// A CSV field: quoted when it holds a comma, a quote or a line end.
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // Each quote is doubled inside the surrounding quotes: say "hi" becomes "say ""hi""".
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

Standings rate_results(const Standings& start, std::vector<GameResult> results) {
  // The order matters because each game starts from the ratings the games before it left. The
  // stable sort keeps results that share a game number in the order they came.
  std::stable_sort(results.begin(), results.end(), [](const GameResult& a, const GameResult& b) {
    return a.game.number < b.game.number;
  });
  Standings standings = start;
  for (const GameResult& result : results) {
    std::vector<Rating> before;
    // operator[] adds a default Standing for a robot not yet in the map, so a newcomer starts from
    // Rating's default.
    for (const std::string& robot : result.game.robots) before.push_back(standings[robot].rating);
    std::vector<int> ranks = ranks_from_points(result.points);
    std::vector<Rating> after = rate_game(before, ranks);
    for (std::size_t i = 0; i < after.size(); ++i) {
      Standing& standing = standings[result.game.robots[i]];
      standing.rating = after[i];
      ++standing.games;
      // Only a first place held alone is a win: ranks {1,2,3} give the first robot a win, ranks
      // {1,1,3} give no one a win.
      if (ranks[i] == 1 && std::count(ranks.begin(), ranks.end(), 1) == 1) ++standing.wins;
    }
  }
  return standings;
}

std::vector<LeaderboardRow> leaderboard(const Standings& standings,
                                        const std::vector<std::string>& shown) {
  std::vector<LeaderboardRow> rows;
  if (shown.empty()) {
    for (const auto& [robot, standing] : standings) rows.push_back({0, robot, standing});
  }
  // A robot yet to play stands with a new robot's rating.
  for (const std::string& robot : std::set<std::string>(shown.begin(), shown.end())) {
    auto found = standings.find(robot);
    rows.push_back({0, robot, found == standings.end() ? Standing{} : found->second});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const LeaderboardRow& a, const LeaderboardRow& b) {
    return a.standing.rating.conservative() > b.standing.rating.conservative();
  });
  // Ranks are positions in the sorted rows, so two equal ratings still get ranks 1 and 2.
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].rank = static_cast<int>(i) + 1;
  return rows;
}

std::string leaderboard_text(const std::vector<LeaderboardRow>& rows) {
  std::string text = "Rank  Robot       Rating  Uncertainty  Games  Wins\n";
  for (const LeaderboardRow& row : rows) {
    text += format("%4d  %-10s %7.2f  %11.2f  %5d  %4d\n", row.rank, row.robot.c_str(),
                   row.standing.rating.conservative(), row.standing.rating.sigma,
                   row.standing.games, row.standing.wins);
  }
  return text;
}

std::string leaderboard_csv(const std::vector<LeaderboardRow>& rows) {
  std::string text = "rank,robot,rating,uncertainty,mu,games,wins\n";
  for (const LeaderboardRow& row : rows) {
    text += format("%d,%s,%.6f,%.6f,%.6f,%d,%d\n", row.rank, csv_field(row.robot).c_str(),
                   row.standing.rating.conservative(), row.standing.rating.sigma,
                   row.standing.rating.mu, row.standing.games, row.standing.wins);
  }
  return text;
}

std::string leaderboard_json(const std::vector<LeaderboardRow>& rows) {
  nlohmann::json list = nlohmann::json::array();
  for (const LeaderboardRow& row : rows) {
    list.push_back({{"rank", row.rank},
                    {"robot", row.robot},
                    {"rating", row.standing.rating.conservative()},
                    {"uncertainty", row.standing.rating.sigma},
                    {"mu", row.standing.rating.mu},
                    {"games", row.standing.games},
                    {"wins", row.standing.wins}});
  }
  // Indents by two spaces and writes non-ASCII as it is. Invalid UTF-8 in a robot name is replaced
  // with U+FFFD instead of making dump throw.
  return nlohmann::json{{"leaderboard", list}}.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace gearfray::league
