// The arena program off a terminal and a real replay written out: the
// recording read back by asciinema, the page opened in headless chromium.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include "tests/e2e/pty_session.h"
#include "tests/support/browser.h"
#include "tests/support/terminal_checks.h"
#include "programs/arena/page.h"
#include "replay/replay_files.h"
#include "programs/arena/test_support.h"

namespace gearfray::arena {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::ScratchDirectory;
using testing_support::Terminal;

// Whether `program` is on PATH.
bool installed(const std::string& program) {
  return std::system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

class ExportedReplay : public testing::Test {
 protected:
  // A match of the samples, played and recorded by the real fast.
  ExportedReplay() {
    testing_support::compile_samples();
    EXPECT_EQ(shell("GEARFRAY_SEED=20261216 GEARFRAY_REPLAYS_KEEP=5 '" GEARFRAY_FAST_BINARY
                    "' SNIPER TRACKER RAMMER SITTER < /dev/null > fast.txt"),
              0);
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path() + "/replays")) replay = entry.path();
    std::variant<Replay, ReplayProblem> loaded = load_replay(replay);
    EXPECT_TRUE(std::holds_alternative<Replay>(loaded));
    if (Replay* read = std::get_if<Replay>(&loaded)) match = std::move(*read);
  }
  int shell(const std::string& command) {
    const int status = std::system(("cd '" + dir.path() + "' && " + command).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The arena program on the replay, with `options` before it.
  int arena(const std::string& options, const std::string& redirections = "< /dev/null > out.txt 2> err.txt") {
    return shell("'" GEARFRAY_ARENA_BINARY "' --replay " + options + " '" + replay + "' " + redirections);
  }
  ScratchDirectory dir;
  std::string replay;
  Replay match;
};

TEST_F(ExportedReplay, AsciinemaPlaysTheRecordingToTheMatchsEnd) {
  ASSERT_EQ(arena("--asciicast match.cast"), 0) << dir.get("err.txt").value_or("");
  ASSERT_EQ(arena("--asciicast fast.cast --speed 64"), 0) << dir.get("err.txt").value_or("");
  EXPECT_LT(dir.get("fast.cast")->size(), dir.get("match.cast")->size());
  if (!installed("asciinema")) GTEST_SKIP() << "asciinema is not installed (scripts/deps.sh installs it)";
  // asciinema writes to a terminal: script(1) gives it one and keeps what it wrote.
  ASSERT_EQ(shell("script -qec 'asciinema cat match.cast' /dev/null < /dev/null > shown.txt 2> cat-err.txt"), 0)
      << dir.get("cat-err.txt").value_or("");
  Terminal terminal({80, 24});
  terminal.feed(*dir.get("shown.txt"));
  const std::string screen = terminal.screen();
  const Scene end = match.scene(match.record_count());
  EXPECT_NE(screen.find(outcome_line(end)), std::string::npos) << screen;
  EXPECT_NE(screen.find("Seed 20261216"), std::string::npos) << screen;
  for (std::size_t place = 0; place < end.robots.size(); ++place) {
    EXPECT_NE(screen.find(std::to_string(place + 1) + " " + end.robots[place].name), std::string::npos) << screen;
  }
}

// The page at a tick in the middle: the time bar moves the canvas there,
// and each robot's colour stands where the replay puts it.
TEST_F(ExportedReplay, ThePageDrawsTheReplayAtTheTickTheTimeBarChooses) {
  ASSERT_EQ(arena("--html match.html"), 0) << dir.get("err.txt").value_or("");
  std::optional<std::string> browser = gearfray::testing_support::browser_program();
  if (!browser) GTEST_SKIP() << "chromium is not installed (scripts/deps.sh installs it): the page is not opened";
  // A tick at which every robot that is still alive stands apart from the
  // others, so that none is drawn over another.
  const ReplayTick tick = match.record(match.record_count() / 3);
  std::string fragment = "#check=" + std::to_string(tick.tick);
  std::vector<std::size_t> drawn;
  for (std::size_t place = 0; place < tick.robots.size(); ++place) {
    const ReplayRobot& robot = tick.robots[place];
    if (!robot.alive) continue;
    drawn.push_back(place);
    fragment += ";" + std::to_string(robot.at.x / 1000.0) + "," + std::to_string(robot.at.y / 1000.0);
  }
  // And where the first robot stood at the start, when it has moved far.
  const Point start = match.record(0).robots[drawn[0]].at;
  const Point now = tick.robots[drawn[0]].at;
  const bool moved = std::abs(start.x - now.x) + std::abs(start.y - now.y) > 60 * kSubunits;
  if (moved) fragment += ";" + std::to_string(start.x / 1000.0) + "," + std::to_string(start.y / 1000.0);
  ASSERT_GE(drawn.size(), 2u);

  gearfray::testing_support::OpenedPage page = gearfray::testing_support::open_page(*browser, dir.path() + "/match.html", fragment);
  ASSERT_TRUE(page.ran);
  EXPECT_TRUE(page.console.empty()) << page.console.front();
  std::optional<std::string> check = gearfray::testing_support::element_text(page.document, "check");
  ASSERT_TRUE(check && !check->empty()) << page.document.substr(0, 2000);
  const json seen = json::parse(*check);
  EXPECT_EQ(seen["errors"], json::array());
  EXPECT_EQ(seen["tick"], tick.tick);
  EXPECT_EQ(seen["shown"], "Tick " + std::to_string(tick.tick) + " of " + std::to_string(match.record(match.record_count()).tick));
  EXPECT_EQ(seen["saved"], fs::file_size(replay)) << "the page carries the replay";
  auto rgb = [](const std::string& colour) {
    return std::vector<int>{std::stoi(colour.substr(1, 2), nullptr, 16), std::stoi(colour.substr(3, 2), nullptr, 16),
                            std::stoi(colour.substr(5, 2), nullptr, 16), 255};
  };
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(seen["pixels"][i].get<std::vector<int>>(), rgb(kPageColours[drawn[i]])) << "robot " << drawn[i] + 1;
  }
  if (moved) {
    EXPECT_NE(seen["pixels"][drawn.size()].get<std::vector<int>>(), rgb(kPageColours[drawn[0]]))
        << "the robot is drawn where it is now, not where it started";
  }
}

TEST_F(ExportedReplay, OffATerminalNothingIsAnEscapeSequence) {
  // A replay needs a terminal to play on.
  EXPECT_EQ(arena(""), 2);
  EXPECT_NE(dir.get("err.txt")->find("a replay plays back on a terminal"), std::string::npos) << *dir.get("err.txt");
  EXPECT_EQ(dir.get("out.txt"), "");
  // A match plays as fast plays it and prints its line.
  ASSERT_EQ(shell("GEARFRAY_SEED=20261216 '" GEARFRAY_ARENA_BINARY "' SNIPER TRACKER RAMMER SITTER < /dev/null > "
                  "arena.txt 2>&1"),
            0);
  EXPECT_EQ(dir.get("arena.txt"), dir.get("fast.txt"));
  EXPECT_EQ(dir.get("arena.txt")->find('\x1b'), std::string::npos);
  // A tournament game as the hub heads it, in the environment.
  ASSERT_EQ(shell("GEARFRAY_GAME='1 3 2 4' GEARFRAY_SEED=1 '" GEARFRAY_ARENA_BINARY "' SNIPER SITTER < /dev/null > "
                  "game.txt 2>&1"),
            0);
  EXPECT_EQ(dir.get("game.txt")->rfind("Round 1 of 3, game 2 of 4, seed 1, ", 0), 0u) << *dir.get("game.txt");
  // Written out, the replay refuses what it cannot do.
  EXPECT_EQ(arena("--speed 3 --html x.html"), 2);
  EXPECT_EQ(shell("'" GEARFRAY_ARENA_BINARY "' --html x.html SNIPER TRACKER > /dev/null 2>&1"), 2);
  EXPECT_EQ(shell("'" GEARFRAY_ARENA_BINARY "' --replay --html x.html nothing.gfr > /dev/null 2> err.txt"), 1);
  EXPECT_NE(dir.get("err.txt")->find("cannot read nothing.gfr"), std::string::npos) << *dir.get("err.txt");
  EXPECT_FALSE(fs::exists(dir.path() + "/x.html"));
}

// On a terminal with no keyboard to leave by, the replay plays to its end
// and ends by itself.
TEST_F(ExportedReplay, AReplayEndsAtTheEndOfItsInput) {
  dir.put("launch.sh", "#!/bin/sh\nexec '" GEARFRAY_ARENA_BINARY "' --replay '" + replay + "' < /dev/null\n");
  fs::permissions(dir.path() + "/launch.sh", fs::perms::owner_all);
  e2e::PtySession session(dir.path() + "/launch.sh", dir.path(), {"GEARFRAY_SOUND=off"});
  ASSERT_TRUE(session.wait_for_anywhere("Seed 20261216"));
  const int status = session.wait_exit(std::chrono::seconds(60));
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(e2e::terminal_restored(session));
}

}  // namespace
}  // namespace gearfray::arena
