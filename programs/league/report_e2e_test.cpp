// The league's report page as a browser shows it: a league of the sample
// robots played by the real programs, its page opened in headless
// chromium, and the chart's last points read back from the drawn SVG.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/browser.h"
#include "programs/league/results.h"

namespace gearfray::league {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::browser_program;
using testing_support::element_text;
using testing_support::open_page;

// Reads the whole file as bytes. A file that cannot be opened gives empty text, so the failure
// messages that use this show nothing.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test gets its own temporary folder holding copies of the sample robots, with the four used
// here compiled in it; the folder is removed afterwards.
class LeagueReport : public ::testing::Test {
 protected:
  LeagueReport() {
    // mkdtemp fills in the trailing XXXXXX in place, which is why it is given the mutable buffer
    // of a std::string.
    std::string pattern = (fs::temp_directory_path() / "league-report-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    // run() points TMPDIR here, so the programs' scratch files stay inside folder_ and go with it
    // at the end.
    fs::create_directory(folder_ / "tmp");
    for (const fs::directory_entry& entry : fs::directory_iterator(GEARFRAY_ROBOT_SAMPLES)) {
      fs::copy_file(entry.path(), folder_ / entry.path().filename());
    }
    for (const char* robot : {"RAMMER", "SITTER", "SNIPER", "TRACKER"}) {
      EXPECT_EQ(run(std::string(GEARFRAY_COMPILE_PROGRAM) + " " + robot + " > /dev/null 2>&1"), 0) << robot;
    }
  }
  ~LeagueReport() override { fs::remove_all(folder_); }

  // Each command runs through the shell inside the test's folder, with the tools folder ahead on
  // PATH. It answers the exit code, or -1 when the command did not exit normally.
  int run(const std::string& command) {
    const std::string line = "cd '" + folder_.string() + "' && TMPDIR='" + (folder_ / "tmp").string() +
                             "' PATH='" GEARFRAY_TOOLS_FOLDER "':\"$PATH\" " + command;
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Opens the report and checks that each robot's last point of the chart,
  // as the browser drew it, stands where `ratings` (a ratings file) says,
  // after its last game of `results` in the order they were rated.
  void expect_chart_ends_at(const fs::path& page, const fs::path& ratings, std::vector<GameResult> results) {
    // Rated order is game order, while the lines collected by parallel arrive in the order the
    // games finished.
    std::sort(results.begin(), results.end(),
              [](const GameResult& a, const GameResult& b) { return a.game.number < b.game.number; });
    // Maps each robot to the 1-based position, in rated order, of its last game; this is the
    // chart's `after`. Positions, not game numbers: a robot last seen in game 5 of games 2, 5 and
    // 7 gets 2.
    std::map<std::string, int> last_game;
    for (std::size_t i = 0; i < results.size(); ++i) {
      for (const std::string& robot : results[i].game.robots) last_game[robot] = static_cast<int>(i) + 1;
    }
    std::optional<std::string> browser = browser_program();
    if (!browser) GTEST_SKIP() << "chromium is not installed (scripts/deps.sh installs it): the page is not opened";
    testing_support::OpenedPage opened = open_page(*browser, page.string(), "#check");
    ASSERT_TRUE(opened.ran) << opened.document;
    // A message is streamed only when the check fails, so front() is read only when the console
    // holds something.
    EXPECT_TRUE(opened.console.empty()) << opened.console.front();
    std::optional<std::string> check = element_text(opened.document, "check");
    ASSERT_TRUE(check && !check->empty()) << opened.document.substr(0, 3000);
    const json drawn = json::parse(*check);
    const json rated = json::parse(read(ratings))["robots"];
    // Equal sizes together with the contains check below mean the chart draws exactly the robots
    // of the ratings file.
    ASSERT_EQ(drawn.size(), rated.size()) << *check;
    for (const auto& [robot, standing] : rated.items()) {
      SCOPED_TRACE(robot);
      ASSERT_TRUE(drawn.contains(robot)) << *check;
      // The values have passed through the page's own drawing, so they are compared within 0.01
      // rather than exactly.
      EXPECT_NEAR(drawn[robot]["mu"].get<double>(), standing["mu"].get<double>(), 0.01);
      EXPECT_NEAR(drawn[robot]["sigma"].get<double>(), standing["sigma"].get<double>(), 0.01);
      EXPECT_EQ(drawn[robot]["after"].get<int>(), last_game[robot]);
    }
  }

  fs::path folder_;
};

TEST_F(LeagueReport, ThePagesChartEndsAtTheRatingsOfALeagueAndOfCollectedResults) {
  ASSERT_EQ(run("league --seed 5 --games 3 --size 2 --jobs 2 --ratings ratings.json > out.txt 2>&1"), 0)
      << read(folder_ / "out.txt");
  const std::vector<GameResult> games = read_results(read(folder_ / "league.jsonl")).results;
  ASSERT_GT(games.size(), 4u);
  ASSERT_EQ(run("league --html report > out.txt 2>&1"), 0) << read(folder_ / "out.txt");
  EXPECT_EQ(read(folder_ / "out.txt"), "Report: report/index.html\n");
  const std::string page = read(folder_ / "report" / "index.html");
  // "<dd>5</dd>" is looked for because 5 is the only setting of that value given, the seed.
  for (const char* part : {"id=\"leaderboard\"", "<svg id=\"ratings\"", "id=\"head-to-head\"", "id=\"settings\"",
                           "<dd>5</dd>"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  expect_chart_ends_at(folder_ / "report" / "index.html", folder_ / "ratings.json", games);

  // The same league's plan spread by GNU parallel and rated from the
  // collected lines.
  ASSERT_EQ(run("league --plan --seed 5 --games 3 --size 2 > plan.txt 2>/dev/null"), 0);
  // Each plan line becomes one league --play-game argument, two running at once, with output in
  // the order the games finish.
  ASSERT_EQ(run("parallel --will-cite -j2 league --play-game {} :::: plan.txt > collected.jsonl"), 0);
  ASSERT_EQ(run("league --rate collected.jsonl --ratings collected.json --html spread > out.txt 2>&1"), 0)
      << read(folder_ / "out.txt");
  // Byte for byte the same ratings: rating follows game numbers, not the order the lines were
  // collected in.
  EXPECT_EQ(read(folder_ / "collected.json"), read(folder_ / "ratings.json"));
  expect_chart_ends_at(folder_ / "spread" / "index.html", folder_ / "collected.json",
                       read_results(read(folder_ / "collected.jsonl")).results);
}

// Each refusal exits 1 with its message: no league.jsonl, a robot named with --html, and a file
// with no league line. --html with --plan exits 2, and none of these makes the report folder.
TEST_F(LeagueReport, RefusesWhatItCannotReport) {
  EXPECT_EQ(run("league --html report > out.txt 2>&1"), 1) << "no league here";
  EXPECT_NE(read(folder_ / "out.txt").find("league: cannot read league.jsonl"), std::string::npos)
      << read(folder_ / "out.txt");
  // A line that is neither a league line nor a game line, so the file reads as holding no league.
  std::ofstream(folder_ / "league.jsonl") << "nothing\n";
  EXPECT_EQ(run("league --html report SNIPER > out.txt 2>&1"), 1);
  EXPECT_NE(read(folder_ / "out.txt").find("name no robot"), std::string::npos) << read(folder_ / "out.txt");
  EXPECT_EQ(run("league --html report > out.txt 2>&1"), 1);
  EXPECT_NE(read(folder_ / "out.txt").find("league.jsonl holds no league"), std::string::npos);
  EXPECT_EQ(run("league --html report --plan > /dev/null 2>&1"), 2);
  EXPECT_FALSE(fs::exists(folder_ / "report"));
}

}  // namespace
}  // namespace gearfray::league
