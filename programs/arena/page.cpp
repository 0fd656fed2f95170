/*
 * Builds a replay page that needs no other files: a header with title and seed, an empty canvas
 * and controls for the embedded script, an SVG chart of damage, a final statistics table, the
 * replay's data as JSON inside a script element, and the replay file itself in base64. page_data
 * and damage_chart each walk the replay from the first record to the last with a ReplayCursor.
 * page_data lays per-robot values out as one array per robot, indexed by record. Robot text goes
 * through shown() inside the JSON and through html() where it appears as markup; both replace
 * non-printable bytes with '?'.
 */
#include "programs/arena/page.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "world/rules.h"
#include "files/formatted.h"
#include "files/shown_text.h"
#include "replay_page.h"
#include "programs/arena/play.h"
#include "programs/arena/replay_frames.h"

namespace gearfray::arena {

namespace {

using nlohmann::json;

// Positions go to the page in tenths of a unit.
constexpr std::int64_t kPageSubunits = kSubunits / 10;

// Integer division, so a value truncates toward zero, negative positions included.
std::int64_t tenths(std::int64_t subunits) { return subunits / kPageSubunits; }

// Text for the page: markup characters escaped, and any byte of a robot's
// name or text that is not printable ASCII as '?', as the screen shows it.
std::string html(std::string_view text) { return shown_html(text, "?"); }

std::string shown(std::string text) {
  // Bytes are tested one by one, so each byte of a multi-byte UTF-8 character becomes its own '?'.
  for (char& c : text) c = c >= ' ' && c <= '~' ? c : '?';
  return text;
}

// JSON that may stand inside a script element: no "<" appears in it (a
// "<" can only be in a string, where \u003c says the same).
std::string script_json(const json& value) {
  std::string text = value.dump(-1, ' ', true, json::error_handler_t::replace);
  std::string out;
  for (char c : text) out += c == '<' ? std::string("\\u003c") : std::string(1, c);
  return out;
}

std::string state_text(const ReplayRobot& robot) {
  switch (robot.state) {
    case ProgramState::kRunning: return "running";
    case ProgramState::kEnded: return "program ended";
    case ProgramState::kFaulted: return "program fault: " + std::string(robot.fault);
  }
  // Reached only for a state value outside the three cases above.
  return {};
}

// Standard base64 with '=' padding; for example, the single byte "M" (77) gives the group
// 0x4D0000, the digits 19 and 16 ("TQ"), then "==".
std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<std::uint8_t>(bytes[i + 2]);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
  }
  return out;
}

// Every robot's damage over the match: one line a robot, ticks along.
std::string damage_chart(const Replay& replay) {
  constexpr double kWidth = 640, kHeight = 220, kLeft = 40, kRight = 12, kTop = 10, kBottom = 30;
  // At least 1, so x() never divides by zero when the replay ends at tick 0.
  const int last_tick = std::max(1, replay.record(replay.record_count()).tick);
  // Maps tick 0 to x 40 and last_tick to x 628, the plot's right edge.
  auto x = [&](int tick) { return kLeft + static_cast<double>(tick) / last_tick * (kWidth - kLeft - kRight); };
  auto y = [&](int damage) {
    // Damage 0 maps to y 190, the bottom of the plot, and kMaxDamage maps to y 10, the top.
    return kTop + (1.0 - static_cast<double>(damage) / kMaxDamage) * (kHeight - kTop - kBottom);
  };
  std::string svg = format(
      "<svg id=\"damage\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %g %g\" width=\"%g\" height=\"%g\" "
      "role=\"img\" aria-label=\"Each robot's damage over the match\" data-left=\"%g\" data-width=\"%g\" "
      "data-last-tick=\"%d\">\n",
      kWidth, kHeight, kWidth, kHeight, kLeft, kWidth - kLeft - kRight, last_tick);
  // One grid line with its figure for every 25 points of damage, from 0 up to kMaxDamage.
  for (int damage = 0; damage <= kMaxDamage; damage += 25) {
    svg += format("<line class=\"grid\" x1=\"%g\" y1=\"%.2f\" x2=\"%g\" y2=\"%.2f\"/>"
                  "<text class=\"figure\" x=\"%g\" y=\"%.2f\" text-anchor=\"end\">%d</text>\n",
                  kLeft, y(damage), kWidth - kRight, y(damage), kLeft - 5, y(damage) + 4, damage);
  }
  svg += format("<text class=\"figure\" x=\"%g\" y=\"%g\" text-anchor=\"start\">0</text>"
                "<text class=\"figure\" x=\"%g\" y=\"%g\" text-anchor=\"end\">tick %d</text>\n",
                kLeft, kHeight - 10, kWidth - kRight, kHeight - 10, last_tick);
  for (std::size_t place = 0; place < replay.entrants.size(); ++place) {
    if (!replay.entrants[place].present) continue;
    std::string points;
    // -1 means no point has been drawn yet for this robot.
    int before = -1;
    ReplayCursor cursor(replay);
    // The body runs for the first record before next() is ever called, and the loop stops once
    // next() reports no more records.
    for (bool more = true; more; more = cursor.next()) {
      const ReplayTick& tick = cursor.record();
      // A record that lists fewer robots than this place adds no point.
      if (place >= tick.robots.size()) continue;
      const int damage = std::min(tick.robots[place].damage, kMaxDamage);
      // A step at each change is enough to draw the line.
      if (damage == before && !cursor.at_end()) continue;
      // The old damage is repeated at the new tick first, so the line steps: damage 0 until tick
      // 10, then 5, gives (x(10),y(0)) and then (x(10),y(5)).
      if (before >= 0) points += format("%.2f,%.2f ", x(tick.tick), y(before));
      points += format("%.2f,%.2f ", x(tick.tick), y(damage));
      before = damage;
    }
    // Colours cycle by place, matching the statistics table and the page data.
    svg += "<polyline class=\"line\" stroke=\"" + std::string(kPageColours[place % std::size(kPageColours)]) +
           "\" points=\"" + points + "\"><title>" + html(replay.entrants[place].name) + "</title></polyline>\n";
  }
  // A vertical line at the plot's left edge, the position of tick 0, with an id the page script
  // can find.
  svg += format("<line id=\"damage-now\" x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\"/>\n", kLeft, kTop, kLeft,
                kHeight - kBottom);
  return svg + "</svg>\n";
}

std::string statistics_table(const Replay& replay) {
  std::string table =
      "<table id=\"statistics\"><thead><tr><th></th><th>Robot</th><th>Score</th><th>Fired</th><th>Hits</th>"
      "<th>Dealt</th><th>Taken</th><th>Kills</th><th>Ticks</th></tr></thead><tbody>\n";
  for (std::size_t place = 0; place < replay.entrants.size(); ++place) {
    // Places missing from the stored stats or scores show zeros.
    const RobotStats stats = place < replay.stats.size() ? replay.stats[place] : RobotStats{};
    const int score = place < replay.scores.size() ? replay.scores[place] : 0;
    // The robot's number is its place plus one, drawn in its colour.
    table += format("<tr><td class=\"symbol\" style=\"color:%s\">%zu</td><td>",
                    kPageColours[place % std::size(kPageColours)], place + 1) +
             html(replay.entrants[place].name) +
             (replay.entrants[place].present
                  ? format("</td><td>%d</td><td>%d</td><td>%d</td><td>%d</td><td>%d</td><td>%d</td><td>%d</td></tr>\n",
                           score, stats.shells_fired, stats.hits, stats.damage_dealt, stats.damage_taken,
                           stats.robots_destroyed, stats.ticks_survived)
                  : "</td><td colspan=\"7\">not loaded: " + html(replay.entrants[place].problem) + "</td></tr>\n");
  }
  return table + "</tbody></table>\n";
}

}  // namespace

std::string page_data(const Replay& replay, int ticks_per_frame) {
  json data;
  data["version"] = 1;
  data["title"] = shown(replay_title(replay));
  data["seed"] = std::to_string(replay.base_seed);
  // Field size and blast radius in tenths, matching the positions that tenths() produces.
  data["field"] = kFieldSize * 10;
  data["blast"] = kBlastFarRadius * 10;
  data["maxDamage"] = kMaxDamage;
  data["speed"] = ticks_per_frame;
  data["frameMs"] = kFrameMs;
  data["burstFrames"] = kBurstFrames;
  json colours = json::array();
  for (const char* colour : kPageColours) colours.push_back(colour);
  data["colours"] = colours;
  json robots = json::array();
  for (const ReplayEntrant& entrant : replay.entrants) {
    robots.push_back({{"name", shown(entrant.name)}, {"present", entrant.present}, {"problem", shown(entrant.problem)}});
  }
  data["robots"] = robots;
  json ticks = json::array();
  json shells = json::array();
  json bursts = json::array();
  json hurt = json::array();
  json destroyed = json::array();
  const std::size_t count = replay.entrants.size();
  // Column-wise: x[place][i] is the robot's position in record i, and likewise for y, damage and
  // heading.
  std::vector<json> x(count, json::array()), y(count, json::array()), damage(count, json::array());
  std::vector<json> heading(count, json::array());
  // One character per record, '1' for alive and '0' otherwise.
  std::vector<std::string> alive(count);
  std::vector<json> states(count, json::array()), printed(count, json::array());
  std::vector<std::string> last_state(count);
  std::vector<std::optional<PrintedValue>> last_printed(count);
  ReplayCursor cursor(replay);
  for (bool more = true; more; more = cursor.next()) {
    // Records are referred to by their index, not their tick, in destroyed, states and printed.
    const std::size_t record = cursor.index();
    const ReplayTick& tick = cursor.record();
    ticks.push_back(tick.tick);
    // Shells and bursts four figures each: where, the owner's place (-1:
    // none known) and the power.
    json flat = json::array();
    for (const SceneShell& shell : tick.shells) {
      for (std::int64_t figure : {tenths(shell.at.x), tenths(shell.at.y), std::int64_t{shell.owner},
                                  std::int64_t{shell.power}})
        flat.push_back(figure);
    }
    shells.push_back(flat);
    // Bursts use the same four figures per entry as shells.
    json burst_flat = json::array();
    for (const SceneBurst& burst : tick.bursts) {
      for (std::int64_t figure : {tenths(burst.at.x), tenths(burst.at.y), std::int64_t{burst.owner},
                                  std::int64_t{burst.power}})
        burst_flat.push_back(figure);
    }
    bursts.push_back(burst_flat);
    hurt.push_back(tick.hurt);
    // Indices of the records in which a robot was destroyed.
    if (tick.destroyed) destroyed.push_back(record);
    for (std::size_t place = 0; place < count; ++place) {
      // A robot absent from this record reads as a default ReplayRobot.
      const ReplayRobot robot = place < tick.robots.size() ? tick.robots[place] : ReplayRobot{};
      x[place].push_back(tenths(robot.at.x));
      heading[place].push_back(robot.heading);
      y[place].push_back(tenths(robot.at.y));
      damage[place].push_back(robot.damage);
      alive[place] += robot.alive ? '1' : '0';
      // The first state that applies wins: not loaded, then destroyed, then the program's own
      // state.
      const std::string state =
          !replay.entrants[place].present ? "not loaded: " + replay.entrants[place].problem
          : !robot.alive                  ? "destroyed at tick " + std::to_string(robot.destroyed_at)
                                          : state_text(robot);
      // Stored only on record 0 and on change: running from record 0 and destroyed at record 40
      // gives [[0,"running"],[40,"destroyed at tick …"]].
      if (record == 0 || state != last_state[place]) states[place].push_back({record, shown(state)});
      last_state[place] = state;
      // A printed value is added only when it differs from the previous record's and is present,
      // as [record, tick printed, value].
      if (robot.last_printed != last_printed[place] && robot.last_printed) {
        printed[place].push_back({record, robot.last_printed->tick, robot.last_printed->value});
      }
      last_printed[place] = robot.last_printed;
    }
  }
  data["ticks"] = ticks;
  data["x"] = x;
  data["y"] = y;
  data["damage"] = damage;
  data["heading"] = heading;
  data["alive"] = alive;
  data["states"] = states;
  data["printed"] = printed;
  data["shells"] = shells;
  data["bursts"] = bursts;
  data["hurt"] = hurt;
  data["destroyed"] = destroyed;
  // The scene at the last record gives the outcome line and the final tick.
  const Scene end = replay.scene(replay.record_count());
  data["end"] = {{"halted", replay.halted},
                 {"outcome", replay.halted ? "Halted at tick " + std::to_string(end.tick) : shown(outcome_line(end))},
                 {"scores", replay.scores}};
  // Made safe to place inside the script element in replay_page.
  return script_json(data);
}

std::string replay_page(const Replay& replay, const std::string& bytes, const std::string& file_name,
                        int ticks_per_frame) {
  std::string title = replay_title(replay);
  std::string robots;
  for (const ReplayEntrant& entrant : replay.entrants) robots += (robots.empty() ? "" : ", ") + entrant.name;
  // With no title, robots "A" and "B" give "A, B"; with title "T", they give "T: A, B".
  title = title.empty() ? robots : title + ": " + robots;
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      // Nothing is fetched from anywhere: the page holds all it needs.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
      "script-src 'unsafe-inline'; img-src blob:\">\n"
      "<title>" + html(title) + "</title>\n<style>\n";
  page += kEmbedded_page_css;
  page += "</style>\n</head>\n<body>\n<h1>" + html(title) + "</h1>\n";
  // The last record's tick is the match length shown.
  page += "<p class=\"note\">Seed " + std::to_string(replay.base_seed) + ", " +
          std::to_string(replay.record(replay.record_count()).tick) + " ticks.</p>\n";
  page +=
      "<div id=\"match\">\n<canvas id=\"field\" width=\"500\" height=\"500\"></canvas>\n"
      "<div id=\"side\">\n<p id=\"status\"></p>\n<table id=\"panel\"><tbody></tbody></table>\n</div>\n</div>\n"
      "<div id=\"controls\">\n"
      "<button id=\"play\" type=\"button\">Play</button>\n"
      "<button id=\"back\" type=\"button\" title=\"one tick back (,)\">&lsaquo;</button>\n"
      "<button id=\"on\" type=\"button\" title=\"one tick on (.)\">&rsaquo;</button>\n"
      "<label>Speed <select id=\"speed\"></select></label>\n"
      "<input id=\"time\" type=\"range\" min=\"0\" value=\"0\" aria-label=\"Time\">\n"
      "<span id=\"tick\"></span>\n</div>\n"
      "<p class=\"note\">Keys: space plays and pauses, , and . step, + and - change the speed, n and p jump to "
      "the next and the previous destruction.</p>\n";
  page += "<h2>Damage over time</h2>\n" + damage_chart(replay);
  page += "<h2>At the end</h2>\n" + statistics_table(replay);
  // The link's target is left empty here; its file name is passed through html(), and the byte
  // count is that of the raw replay.
  page += "<p><a id=\"save\" download=\"" + html(file_name) + "\">Save the replay</a> (" +
          std::to_string(bytes.size()) + " bytes; gearfray replay FILE plays it in the terminal)</p>\n";
  page += "<pre id=\"check\" hidden></pre>\n";
  // The JSON is read by the page script through its id; a non-JavaScript script type keeps the
  // browser from running it.
  page += "<script type=\"application/json\" id=\"replay-data\">" + page_data(replay, ticks_per_frame) +
          "</script>\n";
  // Base64 keeps arbitrary replay bytes intact as HTML text, and it has no '<' to end the element.
  page += "<script type=\"application/octet-stream\" id=\"replay-file\">" + base64(bytes) + "</script>\n";
  page += "<script>\n";
  page += kEmbedded_page_js;
  page += "</script>\n</body>\n</html>\n";
  return page;
}

}  // namespace gearfray::arena
