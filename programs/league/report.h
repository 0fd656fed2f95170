// The league as a web page of its own (index.html in a folder), made from
// its records alone: the leaderboard; a chart (SVG) of every robot's skill
// and uncertainty after each game, as the games were rated; who beats whom;
// and the league's settings. The page needs nothing beside it and reaches
// no network.
#ifndef GEARFRAY_PROGRAMS_LEAGUE_REPORT_H
#define GEARFRAY_PROGRAMS_LEAGUE_REPORT_H

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "programs/league/results.h"
#include "programs/league/standings.h"

namespace gearfray::league {

struct ReportInput {
  std::optional<LeagueSetup> setup;  // none for results collected from a plan
  Standings start;                   // the ratings the games were rated from
  std::vector<GameResult> results;
  std::string source;        // the results file's name, for the settings
  std::string ratings_file;  // where the starting ratings came from, or empty
  int scheduled_games = 0;   // the league's whole schedule; 0 when unknown
};

// One point of a robot's history: its rating after the game of that place
// in the rated order (1 for the first game rated).
struct HistoryPoint {
  int after = 0;
  Rating rating;
};
using RatingHistory = std::map<std::string, std::vector<HistoryPoint>>;

// Every robot's rating after each of its games, rated in game order from
// `start` as rate_results() rates them; a robot of `start` begins with a
// point at 0.
RatingHistory rating_history(const Standings& start, std::vector<GameResult> results);

// Games between two robots: how often each finished ahead of the other.
struct HeadToHead {
  int ahead = 0;   // the first robot finished ahead
  int behind = 0;  // the second did
  int level = 0;   // equal points
};
std::map<std::pair<std::string, std::string>, HeadToHead> head_to_head(const std::vector<GameResult>& results);

// The whole page.
std::string report_html(const ReportInput& input);

inline constexpr char kReportPage[] = "index.html";

// Writes the page as FOLDER/index.html, making the folder; the problem in
// words, or empty.
std::string write_report(const std::string& folder, const ReportInput& input);

}  // namespace gearfray::league

#endif
