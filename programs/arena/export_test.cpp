// A replay written out: the asciicast recording shows, frame by frame at
// its speed, what the viewer shows; the page carries the replay and the
// figures it draws from.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "programs/arena/cast.h"
#include "programs/arena/page.h"
#include "programs/arena/replay_frames.h"
#include "replay/replay_recorder.h"
#include "programs/arena/test_support.h"

namespace gearfray::arena {
namespace {

using nlohmann::json;
using testing_support::ScratchDirectory;
using testing_support::scripted_loader;
using testing_support::Terminal;

// Three hunters and a robot that cannot be loaded, recorded as the arena
// records them.
Replay recorded_match(int tick_limit, const std::string& odd_name = "GHOST") {
  // The hunters are named after their seeds, H11 to H13, and the cast title below checks that
  // order.
  ScratchDirectory dir;
  dir.put("H.rac", "HUNT");
  std::vector<Entrant> entrants;
  for (std::uint64_t seed : {11u, 12u, 13u}) {
    entrants.push_back({"H" + std::to_string(seed), scripted_loader()("H", seed).controller, {}});
  }
  // The fourth entrant has no controller and carries its load error, which the statistics table
  // shows as "not loaded: cannot find it" and the page data marks as not present.
  entrants.push_back({odd_name, nullptr, "cannot find it"});
  Match match(std::move(entrants), 2024, tick_limit);
  // MatchNumber{1, 2} is what the cast title shows as "Match 1 of 2".
  ReplayRecorder recorder(match, 77, 2024, MatchNumber{1, 2});
  // The recorder is ticked after each match tick until the match is over, then finished with the
  // match as it ended.
  while (!match.over()) {
    match.tick();
    recorder.tick(match);
  }
  return recorder.finish(match, false);
}

// An asciicast read back: its header line as JSON, and each output event as its time in seconds
// and the text it sends.
struct Cast {
  json header;
  std::vector<std::pair<double, std::string>> events;
};

// The first line is the header; every later line must be an output event of time, "o" and text.
// The kind is checked without stopping, so a wrong kind is still recorded.
Cast read_cast(const std::string& text) {
  Cast cast;
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  cast.header = json::parse(line);
  while (std::getline(lines, line)) {
    json event = json::parse(line);
    EXPECT_EQ(event[1], "o");
    cast.events.emplace_back(event[0].get<double>(), event[2].get<std::string>());
  }
  return cast;
}

TEST(Asciicast, ShowsEveryFrameAtItsTimeAndEndsOnTheLastFrameHeld) {
  const Replay replay = recorded_match(200);
  const int ticks = replay.record(replay.record_count()).tick;
  for (int speed : {4, 8}) {
    SCOPED_TRACE(speed);
    Cast cast = read_cast(replay_cast(replay, speed));
    EXPECT_EQ(cast.header["version"], 2);
    EXPECT_EQ(cast.header["width"], 80);
    EXPECT_EQ(cast.header["height"], 24);
    EXPECT_EQ(cast.header["title"], "Match 1 of 2: H11, H12, H13, GHOST");
    // This keeps the indexing of the last two events below in range.
    ASSERT_GE(cast.events.size(), 3u);
    // A frame every 40 ms until the last record, then the hold.
    const int frames = (ticks + speed - 1) / speed + 1;
    // For example, a match of 200 ticks at speed 4 gives 50 frames after the first, 51 in all, so
    // the last record's frame comes at 2.00 s and the hold follows kFinalHoldFrames frames later.
    EXPECT_DOUBLE_EQ(cast.events[cast.events.size() - 2].first, (frames - 1) * 0.04);
    EXPECT_DOUBLE_EQ(cast.events.back().first, (frames - 1 + kFinalHoldFrames) * 0.04);
    // Times must rise strictly from event to event.
    for (std::size_t i = 1; i < cast.events.size(); ++i) EXPECT_GT(cast.events[i].first, cast.events[i - 1].first);

    // Played into a terminal: the screen at the end is the last frame.
    Terminal terminal({80, 24});
    for (const auto& [at, text] : cast.events) terminal.feed(text);
    // The layout is the cast's 80 by 24 screen with the four entrants.
    const Layout layout = layout_for({80, 24}, 4);
    std::optional<Frame> last;
    // Only the frame composed at each_frame's final call is kept, to compare with the screen.
    each_frame(replay, speed, [&](int, std::size_t, const Scene& scene, const View& view) {
      View shown = view;
      shown.keys = " ";
      last = compose(scene, shown, layout);
    });
    // Rows are numbered from 1 to 24.
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(terminal.row(row), last->row_text(row)) << row;
    EXPECT_NE(terminal.screen().find(outcome_line(replay.scene(replay.record_count()))), std::string::npos);
  }
}

TEST(Asciicast, TheFramesFollowTheViewersTimeline) {
  const Replay replay = recorded_match(30);
  std::vector<std::size_t> records;
  std::vector<Phase> phases;
  // Frames are numbered from 0 in call order, and each frame's scene is the record it names.
  each_frame(replay, 8, [&](int number, std::size_t record, const Scene& scene, const View& view) {
    EXPECT_EQ(number, static_cast<int>(records.size()));
    EXPECT_EQ(scene.tick, replay.record(record).tick);
    records.push_back(record);
    phases.push_back(view.phase);
  });
  // With 30 ticks at speed 8, the frames fall every 8 records and the last frame is record 30
  // itself, not 32.
  EXPECT_EQ(records, (std::vector<std::size_t>{0, 8, 16, 24, 30}));
  EXPECT_EQ(phases.back(), Phase::kOver);
  EXPECT_EQ(phases.front(), Phase::kPlaying);
}

TEST(ReplayPage, CarriesTheReplayAndTheFiguresItDrawsFrom) {
  const Replay replay = recorded_match(300);
  const std::string bytes = encode_replay(replay);
  const std::string page = replay_page(replay, bytes, "00000001-x.gfr", 4);
  const std::string start = "<script type=\"application/json\" id=\"replay-data\">";
  const std::size_t from = page.find(start);
  ASSERT_NE(from, std::string::npos);
  const std::size_t to = page.find("</script>", from);
  // The JSON is the text between the opening tag and the next closing script tag.
  const json data = json::parse(page.substr(from + start.size(), to - from - start.size()));
  ASSERT_EQ(data["ticks"].size(), replay.record_count());
  // Three records are checked: the first, record 150 and the last.
  for (std::size_t record : {std::size_t{0}, std::size_t{150}, replay.record_count() - 1}) {
    const ReplayTick tick = replay.record(record);
    for (std::size_t place = 0; place < 3; ++place) {
      const ReplayRobot& robot = tick.robots[place];
      // Positions are written divided by 100, damage and heading as recorded.
      EXPECT_EQ(data["x"][place][record], robot.at.x / 100) << record;
      EXPECT_EQ(data["y"][place][record], robot.at.y / 100) << record;
      EXPECT_EQ(data["damage"][place][record], robot.damage) << record;
      // Alive is a string with one character per record, '1' or '0'.
      EXPECT_EQ(data["alive"][place].get<std::string>()[record], robot.alive ? '1' : '0');
      EXPECT_EQ(data["heading"][place][record], robot.heading) << record;
    }
    // Shells are flattened into four numbers each; the third and fourth are owner and power.
    ASSERT_EQ(data["shells"][record].size(), 4 * tick.shells.size());
    for (std::size_t i = 0; i < tick.shells.size(); ++i) {
      EXPECT_EQ(data["shells"][record][4 * i + 2], tick.shells[i].owner);
      EXPECT_EQ(data["shells"][record][4 * i + 3], tick.shells[i].power);
    }
  }
  // The hunters shoot: their shells are in the figures with their owners.
  bool owned = false;
  for (std::size_t record = 0; record < replay.record_count(); ++record) {
    // An owner of 0 or more marks a shell that one of the robots fired.
    for (const SceneShell& shell : replay.record(record).shells) owned = owned || shell.owner >= 0;
  }
  EXPECT_TRUE(owned);
  // Place 3 is the robot that could not be loaded.
  EXPECT_EQ(data["robots"][3]["present"], false);
  EXPECT_EQ(data["end"]["scores"], replay.scores);
  EXPECT_EQ(data["speed"], 4);
  // The replay itself, as in its file.
  const std::string packed = "id=\"replay-file\">";
  ASSERT_NE(page.find(packed), std::string::npos);
  // The second script's text has the length of the replay bytes in padded base64: 10 bytes, for
  // example, give (10 + 2) / 3 * 4 = 16 characters.
  EXPECT_EQ(page.find("</script>", page.find(packed)) - page.find(packed) - packed.size(),
            (bytes.size() + 2) / 3 * 4);
  // The page must carry a policy whose default source list is 'none'.
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
}

// The part of `page` from `start` to the first `end` after it.
std::string between(const std::string& page, const std::string& start, const std::string& end) {
  // Gives an empty string when start is missing. When end is missing, substr takes the rest of the
  // page.
  const std::size_t from = page.find(start);
  if (from == std::string::npos) return {};
  return page.substr(from, page.find(end, from) - from);
}

// The end statistics are the replay's, a row a robot in its place, and the
// damage chart has a line a loaded robot that steps to the damage it ends
// with, at the last tick.
TEST(ReplayPage, TheEndStatisticsAndEachRobotsDamageLine) {
  const Replay replay = recorded_match(300);
  const std::string page = replay_page(replay, encode_replay(replay), "x.gfr", 4);
  // Only rows whose first cell is a td are counted, so a row of th headings is not.
  const std::string table = between(page, "<table id=\"statistics\">", "</table>");
  ASSERT_FALSE(table.empty());
  std::vector<std::string> rows;
  for (std::size_t at = table.find("<tr><td"); at != std::string::npos; at = table.find("<tr><td", at + 1)) {
    rows.push_back(table.substr(at, table.find("</tr>", at) - at));
  }
  // There is one row for each entrant, in place order, including the one not loaded.
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t place = 0; place < 3; ++place) {
    const RobotStats& stats = replay.stats[place];
    // The columns run: name, score, shells fired, hits, damage dealt, damage taken, robots
    // destroyed and ticks survived.
    EXPECT_NE(rows[place].find("<td>" + replay.entrants[place].name + "</td><td>" +
                               std::to_string(replay.scores[place]) + "</td><td>" +
                               std::to_string(stats.shells_fired) + "</td><td>" + std::to_string(stats.hits) +
                               "</td><td>" + std::to_string(stats.damage_dealt) + "</td><td>" +
                               std::to_string(stats.damage_taken) + "</td><td>" +
                               std::to_string(stats.robots_destroyed) + "</td><td>" +
                               std::to_string(stats.ticks_survived) + "</td>"),
              std::string::npos)
        << rows[place];
  }
  EXPECT_NE(rows[3].find("not loaded: cannot find it"), std::string::npos) << rows[3];

  const std::string chart = between(page, "<svg id=\"damage\"", "</svg>");
  const ReplayTick end = replay.record(replay.record_count());
  int hurt = 0;
  std::size_t lines = 0;
  // The polylines are taken in order as places 0, 1 and 2, and each is checked for its place's
  // colour and name.
  for (std::size_t at = chart.find("<polyline"); at != std::string::npos; at = chart.find("<polyline", at + 1)) {
    const std::size_t place = lines++;
    ASSERT_LT(place, 3u);
    const std::string line = chart.substr(at, chart.find("</polyline>", at) - at);
    EXPECT_NE(line.find("stroke=\"" + std::string(kPageColours[place]) + "\""), std::string::npos) << line;
    EXPECT_NE(line.find("<title>" + replay.entrants[place].name + "</title>"), std::string::npos) << line;
    // between keeps its start marker, so substr(8) drops the eight characters of points=" to leave
    // only the pairs.
    const std::string points = between(line, "points=\"", "\">").substr(8);
    std::istringstream figures(points);
    // The points are read as "x,y" pairs, and only the last pair is kept.
    double x = 0, y = 0, last_x = 0, last_y = 0;
    char comma = 0;
    while (figures >> x >> comma >> y) last_x = x, last_y = y;
    // The chart's frame: 40 to 628 along, 10 (all the damage) to 190 (none) up.
    const int damage = std::min(end.robots[place].damage, kMaxDamage);
    EXPECT_NEAR(last_x, 628, 0.01) << points;
    EXPECT_NEAR(last_y, 10 + (1.0 - static_cast<double>(damage) / kMaxDamage) * 180, 0.01) << points;
    // This counts the lines that end above zero damage.
    hurt += damage > 0;
  }
  EXPECT_EQ(lines, 3u) << "a line a loaded robot, none for the one not loaded";
  EXPECT_GT(hurt, 0) << "the hunters hurt one another: a line that steps";
}

// A robot's name is a file name: nothing in it ends a script or makes
// markup.
TEST(ReplayPage, ANameCannotBreakOutOfThePage) {
  // The robot's name holds a closing script tag, a bold tag and an Escape byte, and the file name
  // holds markup too.
  const Replay replay = recorded_match(20, "</script><b>\x1b");
  const std::string page = replay_page(replay, encode_replay(replay), "a<b>.gfr", 4);
  std::size_t scripts = 0;
  for (std::size_t at = page.find("</script>"); at != std::string::npos; at = page.find("</script>", at + 1)) ++scripts;
  // Exactly three closing script tags means neither name added one of its own.
  EXPECT_EQ(scripts, 3u);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_EQ(page.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace gearfray::arena
