/*
 * Builds the league's self-contained HTML report and writes it into a folder. report_html gathers
 * the robots to show from the setup and the results, and rates the results into standings for the
 * leaderboard order. It replays the same results game by game into a rating history for the chart,
 * and counts pairwise finishes for the head-to-head grid. The leaderboard order gives each robot
 * one colour in the table and the chart alike. write_report makes the folder if needed and returns
 * an empty string on success, a message otherwise.
 */
#include "programs/league/report.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>

#include <sys/stat.h>

#include "files/formatted.h"
#include "files/ordinary_file.h"
#include "files/shown_text.h"
#include "report_page.h"

namespace gearfray::league {

namespace {

// Text for the page: the characters HTML gives a meaning escaped, and any
// byte that is not printable ASCII (robot names are file names, which may
// hold anything) as U+FFFD.
std::string html(std::string_view text) { return shown_html(text, "\xEF\xBF\xBD"); }

// Colours that stay apart on white, one a robot, in leaderboard order.
constexpr const char* kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e",
                                    "#17becf", "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22"};

// Colours repeat after ten robots; index is the robot's row in the leaderboard, so its table
// swatch and chart line share a colour.
std::string colour(std::size_t index) { return kColours[index % std::size(kColours)]; }

// The chart's frame: the plot area inside the margins of the SVG.
constexpr double kWidth = 860;
constexpr double kHeight = 380;
constexpr double kLeft = 50;
constexpr double kRight = 170;  // room for the names
constexpr double kTop = 15;
constexpr double kBottom = 40;

// Maps games and rating values into SVG coordinates; games starts at 1 so x never divides by zero.
struct Axes {
  int games = 1;
  double low = 0;
  double high = 50;
  double step = 10;
  // The plot is 860 - 50 - 170 = 640 wide: after 5 of 10 games x = 50 + 0.5 * 640 = 370.
  double x(double after) const { return kLeft + after / games * (kWidth - kLeft - kRight); }
  // high lands at the top edge, 15, and low at the bottom, 380 - 40 = 340; high must exceed low,
  // which axes_for keeps.
  double y(double value) const { return kTop + (high - value) / (high - low) * (kHeight - kTop - kBottom); }
};

// A step of 1, 2 or 5 times a power of ten that gives about six lines.
double nice_step(double span) {
  // Span 60 gives rough 10, power 10 and a step of 10; span 70 gives rough 11.67 and a step of 20.
  // The span must be positive for log10.
  double rough = span / 6;
  double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (factor * power >= rough) return factor * power;
  }
  return 10 * power;
}

Axes axes_for(const RatingHistory& history, int games) {
  Axes axes;
  axes.games = std::max(games, 1);
  // The range always covers a new robot's mu plus or minus 3 sigma, 0 to 50, so the span is never
  // below 50, then widens to every point's band.
  double low = kStartMu - 3 * kStartSigma;
  double high = kStartMu + 3 * kStartSigma;
  for (const auto& [robot, points] : history) {
    for (const HistoryPoint& point : points) {
      low = std::min(low, point.rating.mu - 3 * point.rating.sigma);
      high = std::max(high, point.rating.mu + 3 * point.rating.sigma);
    }
  }
  axes.step = nice_step(high - low);
  // The bounds snap outward to whole steps: a low of -3.2 with a step of 10 becomes -10.
  axes.low = std::floor(low / axes.step) * axes.step;
  axes.high = std::ceil(high / axes.step) * axes.step;
  if (axes.high <= axes.low) axes.high = axes.low + axes.step;
  return axes;
}

std::string point(double x, double y) { return format("%.3f,%.3f ", x, y); }

std::string chart_svg(const RatingHistory& history, const std::vector<LeaderboardRow>& rows, int games) {
  const Axes axes = axes_for(history, games);
  std::string svg = format(
      "<svg id=\"ratings\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %g %g\" width=\"%g\" height=\"%g\" "
      "role=\"img\" aria-label=\"Each robot's skill and uncertainty after every game\" data-games=\"%d\" "
      "data-low=\"%g\" data-high=\"%g\" data-left=\"%g\" data-top=\"%g\" data-plot-width=\"%g\" "
      "data-plot-height=\"%g\">\n",
      kWidth, kHeight, kWidth, kHeight, axes.games, axes.low, axes.high, kLeft, kTop, kWidth - kLeft - kRight,
      kHeight - kTop - kBottom);
  // The grid and the axes' figures.
  for (double value = axes.low; value <= axes.high + axes.step / 2; value += axes.step) {
    // The loop runs to high plus half a step so the top line is still drawn when the repeated sums
    // drift slightly past high.
    svg += format("<line class=\"grid\" x1=\"%g\" y1=\"%.3f\" x2=\"%g\" y2=\"%.3f\"/>", kLeft, axes.y(value),
                  kWidth - kRight, axes.y(value));
    svg += format("<text class=\"figure\" x=\"%g\" y=\"%.3f\" text-anchor=\"end\">%g</text>\n", kLeft - 6,
                  axes.y(value) + 4, value);
  }
  // With 3 games nice_step gives 0.5, raised to 1, so the figures read 0, 1, 2, 3.
  const double game_step = std::max(1.0, nice_step(axes.games));
  for (double game = 0; game <= axes.games; game += game_step) {
    svg += format("<text class=\"figure\" x=\"%.3f\" y=\"%g\" text-anchor=\"middle\">%g</text>", axes.x(game),
                  kHeight - kBottom + 16, game);
  }
  svg += format("<text class=\"figure\" x=\"%g\" y=\"%g\" text-anchor=\"middle\">games rated</text>\n",
                (kLeft + kWidth - kRight) / 2, kHeight - 6);
  // A robot without history draws nothing, yet its index still advances, so the colours and name
  // slots keep matching the table.
  for (std::size_t index = 0; index < rows.size(); ++index) {
    auto found = history.find(rows[index].robot);
    if (found == history.end() || found->second.empty()) continue;
    const std::vector<HistoryPoint>& points = found->second;
    std::string line;
    std::string band;
    for (const HistoryPoint& p : points) {
      line += point(axes.x(p.after), axes.y(p.rating.mu));
      band += point(axes.x(p.after), axes.y(p.rating.mu + 3 * p.rating.sigma));
    }
    // The band runs forward along mu + 3 sigma and back along mu - 3 sigma, so the polygon closes
    // around the uncertainty.
    for (auto p = points.rbegin(); p != points.rend(); ++p) {
      band += point(axes.x(p->after), axes.y(p->rating.mu - 3 * p->rating.sigma));
    }
    // Escaped once, the name goes into the data attribute, the title and the label.
    const std::string name = html(rows[index].robot);
    svg += "<g class=\"robot\" data-robot=\"" + name + "\" style=\"color:" + colour(index) + "\"><title>" + name +
           "</title>";
    svg += "<polygon class=\"band\" points=\"" + band + "\"/>";
    svg += "<polyline class=\"skill\" points=\"" + line + "\"/>";
    // Names stack 16 units apart down the right margin, one slot per leaderboard row.
    svg += format("<text class=\"name\" x=\"%g\" y=\"%g\">", kWidth - kRight + 12, kTop + 12 + 16.0 * index) +
           name + "</text></g>\n";
  }
  return svg + "</svg>\n";
}

std::string leaderboard_table(const std::vector<LeaderboardRow>& rows) {
  std::string table =
      "<table id=\"leaderboard\"><thead><tr><th>Rank</th><th>Robot</th><th>Rating</th><th>Uncertainty</th>"
      "<th>Skill</th><th>Games</th><th>Wins</th></tr></thead><tbody>\n";
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const LeaderboardRow& row = rows[index];
    // Rating is the conservative mu - 3 sigma, the value the rows are ranked by.
    table += format("<tr><td>%d</td><td><span class=\"swatch\" style=\"background:%s\"></span>", row.rank,
                    colour(index).c_str()) +
             html(row.robot) +
             format("</td><td>%.2f</td><td>%.2f</td><td>%.2f</td><td>%d</td><td>%d</td></tr>\n",
                    row.standing.rating.conservative(), row.standing.rating.sigma, row.standing.rating.mu,
                    row.standing.games, row.standing.wins);
  }
  return table + "</tbody></table>\n";
}

std::string head_to_head_table(const std::vector<LeaderboardRow>& rows, const std::vector<GameResult>& results) {
  const auto meetings = head_to_head(results);
  std::string table = "<table id=\"head-to-head\"><thead><tr><th></th>";
  for (const LeaderboardRow& row : rows) table += "<th>" + html(row.robot) + "</th>";
  table += "</tr></thead><tbody>\n";
  for (const LeaderboardRow& row : rows) {
    table += "<tr><th>" + html(row.robot) + "</th>";
    for (const LeaderboardRow& column : rows) {
      if (row.robot == column.robot) {
        table += "<td class=\"self\"></td>";
        continue;
      }
      // Meetings are keyed with the names in string order; for a row that sorts after its column,
      // ahead and behind are swapped to read from the row's side.
      const bool in_order = row.robot < column.robot;
      auto found = meetings.find(in_order ? std::pair{row.robot, column.robot} : std::pair{column.robot, row.robot});
      // A pair that never met leaves the cell empty.
      if (found == meetings.end()) {
        table += "<td></td>";
        continue;
      }
      const int ahead = in_order ? found->second.ahead : found->second.behind;
      const int behind = in_order ? found->second.behind : found->second.ahead;
      // The cell's class follows which count is larger; equal counts, including 0-0 with only
      // level games, read level.
      const char* kind = ahead > behind ? "ahead" : ahead < behind ? "behind" : "level";
      table += format("<td class=\"%s\" title=\"ahead %d, behind %d, level %d\">%d&ndash;%d</td>", kind, ahead,
                      behind, found->second.level, ahead, behind);
    }
    table += "</tr>\n";
  }
  return table + "</tbody></table>\n";
}

std::string settings_list(const ReportInput& input, std::size_t robots) {
  std::string list = "<dl id=\"settings\">\n";
  auto item = [&](const std::string& term, const std::string& value) {
    list += "<dt>" + html(term) + "</dt><dd>" + html(value) + "</dd>\n";
  };
  // Without a setup the results came from a plan, so only the robot count can be shown.
  item("Results", input.source + (input.setup ? "" : " (games collected from a plan)"));
  if (input.setup) {
    item("League seed", std::to_string(input.setup->seed));
    item("Games each robot plays", std::to_string(input.setup->games_per_robot));
    item("Robots a game", std::to_string(input.setup->size));
    std::string field;
    for (const std::string& robot : input.setup->robots) field += (field.empty() ? "" : ", ") + robot;
    item("Robots", field);
  } else {
    item("Robots", std::to_string(robots));
  }
  std::string games = std::to_string(input.results.size());
  if (input.scheduled_games > 0) games += " of " + std::to_string(input.scheduled_games);
  item("Games rated", games);
  std::string start = "new robots start at skill 25, uncertainty 8.33";
  // Carried ratings replace the default text, naming the ratings file or, lacking one, an earlier
  // league.
  if (!input.start.empty()) {
    start = std::to_string(input.start.size()) + " robots' ratings from " +
            (input.ratings_file.empty() ? std::string("an earlier league") : input.ratings_file) +
            "; others new";
  }
  item("Starting ratings", start);
  item("Rating", format("Weng-Lin Bayesian rating, Plackett-Luce model (mu %g, sigma %.4g, beta %.4g, kappa %g); "
                        "ranked by mu - 3 sigma",
                        kStartMu, kStartSigma, kBeta, kKappa));
  return list + "</dl>\n";
}

}  // namespace

RatingHistory rating_history(const Standings& start, std::vector<GameResult> results) {
  // Games are replayed by number; stable_sort keeps games with the same number in their given
  // order.
  std::stable_sort(results.begin(), results.end(),
                   [](const GameResult& a, const GameResult& b) { return a.game.number < b.game.number; });
  RatingHistory history;
  // The current rating per robot; reading now[robot] for a robot not yet seen inserts a default
  // Rating, its starting rating.
  std::map<std::string, Rating> now;
  for (const auto& [robot, standing] : start) {
    now[robot] = standing.rating;
    history[robot].push_back({0, standing.rating});
  }
  // Counts games rated so far; each history point pairs that count with the rating after it, and
  // start ratings sit at 0.
  int after = 0;
  for (const GameResult& result : results) {
    ++after;
    std::vector<Rating> before;
    for (const std::string& robot : result.game.robots) before.push_back(now[robot]);
    // Ranks come from points, so equal points tie as in rate_results.
    std::vector<Rating> rated = rate_game(before, ranks_from_points(result.points));
    for (std::size_t i = 0; i < rated.size(); ++i) {
      const std::string& robot = result.game.robots[i];
      std::vector<HistoryPoint>& points = history[robot];
      // A new robot's line starts where it stood before its first game.
      if (points.empty()) points.push_back({after - 1, before[i]});
      now[robot] = rated[i];
      points.push_back({after, rated[i]});
    }
  }
  return history;
}

std::map<std::pair<std::string, std::string>, HeadToHead> head_to_head(const std::vector<GameResult>& results) {
  std::map<std::pair<std::string, std::string>, HeadToHead> meetings;
  for (const GameResult& result : results) {
    const std::vector<std::string>& robots = result.game.robots;
    for (std::size_t a = 0; a < robots.size(); ++a) {
      for (std::size_t b = 0; b < robots.size(); ++b) {
        // Each pair is counted once per game, keyed in string order; equal names never pair, and
        // robots beyond the points list are skipped.
        if (!(robots[a] < robots[b]) || a >= result.points.size() || b >= result.points.size()) continue;
        HeadToHead& meeting = meetings[{robots[a], robots[b]}];
        if (result.points[a] > result.points[b]) ++meeting.ahead;
        else if (result.points[a] < result.points[b]) ++meeting.behind;
        else ++meeting.level;
      }
    }
  }
  return meetings;
}

std::string report_html(const ReportInput& input) {
  // The set drops duplicates and sorts the names, so every setup robot is listed, including one
  // yet to play, which the leaderboard gives a default standing.
  std::set<std::string> shown;
  if (input.setup) shown.insert(input.setup->robots.begin(), input.setup->robots.end());
  for (const GameResult& result : input.results) shown.insert(result.game.robots.begin(), result.game.robots.end());
  const Standings standings = rate_results(input.start, input.results);
  const std::vector<LeaderboardRow> rows = leaderboard(standings, std::vector<std::string>(shown.begin(), shown.end()));
  // The chart replays the same start and results as the standings, so each line ends at the rating
  // shown in the table.
  const RatingHistory history = rating_history(input.start, input.results);

  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      // The page loads nothing from anywhere: all it needs is in it.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
      "script-src 'unsafe-inline'\">\n"
      "<title>League report</title>\n<style>\n";
  page += kEmbedded_report_css;
  page += "</style>\n</head>\n<body>\n<h1>League report</h1>\n";
  page += format("<p>%zu robots, %zu games rated.</p>\n", rows.size(), input.results.size());
  page += "<h2>Leaderboard</h2>\n" + leaderboard_table(rows);
  page += "<h2>Skill and uncertainty after every game</h2>\n"
          "<p class=\"note\">The line is each robot's skill (mu), the band mu &plusmn; 3 sigma; the band's lower "
          "edge is the rating the leaderboard ranks by.</p>\n";
  page += chart_svg(history, rows, static_cast<int>(input.results.size()));
  page += "<h2>Head to head</h2>\n<p class=\"note\">Each cell: the games in which the robot of the row finished "
          "ahead of the robot of the column, and behind it.</p>\n";
  page += head_to_head_table(rows, input.results);
  page += "<h2>Settings</h2>\n" + settings_list(input, rows.size());
  page += "<pre id=\"check\" hidden></pre>\n<script>\n";
  page += kEmbedded_report_js;
  page += "</script>\n</body>\n</html>\n";
  return page;
}

std::string write_report(const std::string& folder, const ReportInput& input) {
  // Creating the folder may fail because the name already exists; lstat below then checks what is
  // there.
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    return "cannot make the folder " + folder + ": " + std::strerror(errno);
  }
  struct stat status {};
  // lstat does not follow a symbolic link, so a link, even one to a folder, is refused.
  if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return folder + " is no folder";
  const std::string page = folder + "/" + kReportPage;
  // The page is written whole from report_html; a failed write returns a message naming the page's
  // path.
  if (!files::write_file(page, report_html(input))) return "cannot write " + page;
  return {};
}

}  // namespace gearfray::league
