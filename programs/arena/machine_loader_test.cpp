/*
 * Plays matches of robots compiled into .rac files and loaded through machine_loader. The tests
 * check that a seed decides the match and that message.dat and score.dat are handled. They also
 * check that broken or missing files are refused, that file names match in any letter case, that
 * faults appear in the panel with their reason, that programs move bodies, that copies talk as a
 * team, and that each rules edition's senses reach the program. Each test works in its own
 * ScratchDirectory, so the files one writes are not seen by another.
 */
#include "programs/arena/machine_loader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "programs/arena/screen.h"
#include "programs/arena/test_support.h"

namespace gearfray::arena {
namespace {

using testing_support::compile_robot;
using testing_support::compile_samples;
using testing_support::ScratchDirectory;
using testing_support::ScriptedKeys;

// The one seed every fast() run uses; the report quotes it back.
constexpr SeedChoice kSeed{20261216, true, {}};

class CompiledRobots : public testing::Test {
 protected:
  RunOutcome fast(const std::vector<std::string>& names) {
    // Plays off screen with the scripted keys, and the screen text is thrown away.
    return run(names, machine_loader(), kSeed, false, keys, [](std::string_view) {});
  }
  ScratchDirectory dir;
  ScriptedKeys keys;
};

TEST_F(CompiledRobots, TheSampleRobotsPlayTheSameMatchForTheSameSeed) {
  compile_samples();
  std::vector<std::string> names(std::begin(testing_support::kSampleRobots),
                                 std::end(testing_support::kSampleRobots));
  // "4 9" makes this match 4 of 9, which the report line must begin with.
  dir.put("message.dat", "4 9");
  RunOutcome first = fast(names);
  // A single line means every sample loaded and only the result was reported.
  ASSERT_EQ(first.report.size(), 1u) << first.report[0];
  EXPECT_EQ(first.report[0].rfind("Match 4 of 9, seed 20261216, ", 0), 0u) << first.report[0];
  std::vector<int> sorted = first.scores;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_GE(sorted.back(), 4 * kOutlivedPoints) << first.report[0]
                                                << ": somebody outlives all the others";
  // After the match message.dat reads 0, because play was not halted.
  EXPECT_EQ(dir.get("message.dat"), "0\n");

  // The first run rewrote message.dat, so it is put back before the same match is played again.
  dir.put("message.dat", "4 9");
  RunOutcome again = fast(names);
  EXPECT_EQ(again.report, first.report);
  // score.dat must hold exactly the first run's scores in score_text's form.
  EXPECT_EQ(dir.get("score.dat"), score_text(first.scores));
}

// The balance of the game: compiled by this edition (a scan costs more
// than a step), the five first samples still share out the points, none
// of them left with nothing over a run of matches.
TEST_F(CompiledRobots, TheFiveFirstSamplesKeepASpreadOfResults) {
  compile_samples();
  std::vector<std::string> names(std::begin(testing_support::kSampleRobots),
                                 std::end(testing_support::kSampleRobots));
  std::vector<int> totals(names.size(), 0);
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    // Each of the twenty seeds is prepared and ticked to its end directly, with no session files.
    MatchSetup setup = prepare(names, machine_loader(), seed);
    Match match(std::move(setup.entrants), setup.seed);
    while (!match.over()) match.tick();
    const std::vector<int> scores = match.scores();
    for (std::size_t i = 0; i < names.size(); ++i) totals[i] += scores[i];
  }
  // Every sample must score something, and the best total must exceed twice the worst.
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_GT(totals[i], 0) << names[i];
  EXPECT_GT(*std::max_element(totals.begin(), totals.end()),
            2 * *std::min_element(totals.begin(), totals.end()))
      << "a spread, not a draw";
}

TEST_F(CompiledRobots, TruncatedForeignAndMissingFilesAreRefused) {
  compile_samples();
  std::string tracker = dir.get("TRACKER.rac").value();
  // The first half of TRACKER's bytes gives a truncated file.
  dir.put("HALF.rac", tracker.substr(0, tracker.size() / 2));
  dir.put("TEXT.rac", "this is not a robot\n");
  // Three of the five names cannot load, so only TRACKER and SITTER play.
  RunOutcome outcome = fast({"TRACKER", "HALF", "TEXT", "NOBODY", "SITTER"});
  // TRACKER outlives and destroys SITTER: all its damage dealt.
  EXPECT_EQ(dir.get("score.dat"),
            std::to_string(kOutlivedPoints + kMaxDamage / kDamagePerPoint + kDestroyedPoints) +
                " 0 0 0 0\n");
  // Four lines: the three refusals, then the result.
  ASSERT_EQ(outcome.report.size(), 4u);
  // Each refusal begins with the robot's name and then its file's name.
  EXPECT_EQ(outcome.report[0].rfind("HALF: HALF.rac: ", 0), 0u) << outcome.report[0];
  EXPECT_EQ(outcome.report[1].rfind("TEXT: TEXT.rac: ", 0), 0u) << outcome.report[1];
  // NOBODY has no file, yet its message still names NOBODY.rac.
  EXPECT_EQ(outcome.report[2].rfind("NOBODY: ", 0), 0u) << outcome.report[2];
  EXPECT_NE(outcome.report[2].find("NOBODY.rac"), std::string::npos) << outcome.report[2];
}

TEST_F(CompiledRobots, FoundInAnotherLetterCaseAndTwiceOver) {
  compile_samples();
  // After the rename, only a lookup that ignores letter case can find SITTER.
  std::filesystem::rename("SITTER.rac", "sitter.RAC");
  // "Tracker" and "TRACKER" both load TRACKER.rac, so the report holds only the result line.
  RunOutcome outcome = fast({"sitter", "Tracker", "TRACKER"});
  EXPECT_EQ(outcome.report.size(), 1u) << outcome.report[0];
  EXPECT_EQ(outcome.scores[0], 0) << "the sitting target goes first";
}

// tank.RAC and TANK.RAC are two robots: each plays its own code.
TEST_F(CompiledRobots, CaseTwinsEachPlayTheirOwnFile) {
  compile_robot("BAD", "var cells[10];\nfunc main() {\n    var i = 12;\n    cells[i] = 1;\n}\n");
  compile_robot("IDLE", "func main() {\n}\n");
  // The two files differ only in letter case, so each name must load its own file.
  std::filesystem::rename("BAD.rac", "tank.RAC");
  std::filesystem::rename("IDLE.rac", "TANK.RAC");
  MatchSetup setup = prepare({"tank", "TANK"}, machine_loader(), 1);
  // One name in two letter cases is one team, whose match the third
  // edition ends at once: the second edition's plays on.
  Match match(std::move(setup.entrants), setup.seed, 5, kRulesEditionSecond);
  while (!match.over()) match.tick();
  // tank.RAC holds BAD's code and TANK.RAC holds IDLE's, so each robot's state shows which file it
  // ran.
  EXPECT_EQ(match.entrant(0).controller->state(), ProgramState::kFaulted);
  EXPECT_EQ(match.entrant(1).controller->state(), ProgramState::kEnded);
}

TEST_F(CompiledRobots, AFaultIsShownWithItsReason) {
  compile_robot("BAD", "var cells[10];\nfunc main() {\n    var i = 12;\n    cells[i] = 1;\n}\n");
  compile_robot("IDLE", "func main() {\n}\n");
  MatchSetup setup = prepare({"BAD", "IDLE"}, machine_loader(), 1);
  Match match(std::move(setup.entrants), setup.seed, 5);
  while (!match.over()) match.tick();
  const RobotController& bad = *match.entrant(0).controller;
  EXPECT_EQ(bad.state(), ProgramState::kFaulted);
  // The fault text names the source file and line.
  EXPECT_NE(bad.fault().find("BAD.RBC line 4"), std::string::npos) << bad.fault();
  EXPECT_EQ(match.entrant(1).controller->state(), ProgramState::kEnded);

  // Rows 4 to 11 are eight lines, four for each of the two robots after the panel's three header
  // lines. panel_column counts from 1, hence the -1 before substr.
  const Layout layout = layout_for({kScreenColumns, kScreenRows}, 2);
  Frame frame = compose(match, View{}, layout);
  std::string panel;
  for (int row = 4; row <= 11; ++row) {
    panel += frame.row_text(row).substr(static_cast<std::size_t>(layout.panel_column - 1)) + "\n";
  }
  EXPECT_NE(panel.find("program fault:"), std::string::npos) << panel;
  EXPECT_NE(panel.find("program ended"), std::string::npos) << panel;
  // Only the fault's first 20 characters are sought, since the panel may cut a longer reason.
  EXPECT_NE(panel.find(bad.fault().substr(0, 20)), std::string::npos) << panel;
}

TEST_F(CompiledRobots, ProgramsDriveTheirBodies) {
  // NORTH sets heading 90 at speed 100 and then only waits; STILL never moves.
  compile_robot("NORTH", "func main() {\n    drive(90, 100);\n    while true {\n        wait(1);\n    }\n}\n");
  compile_robot("STILL", "func main() {\n    while true {\n        wait(1);\n    }\n}\n");
  MatchSetup setup = prepare({"NORTH", "STILL"}, machine_loader(), 3);
  Match match(std::move(setup.entrants), setup.seed, 20);
  std::int64_t y = match.body(0)->at.y;
  Point still = match.body(1)->at;
  while (!match.over()) match.tick();
  EXPECT_EQ(match.body(0)->heading, 90);
  // Heading 90 moves the body toward larger y, by more than 50 units, counted in subunits.
  EXPECT_GT(match.body(0)->at.y, y + 50 * kSubunits);
  EXPECT_EQ(match.body(1)->at.x, still.x);
  EXPECT_EQ(match.body(1)->at.y, still.y);
}

// Copies of one robot are a team: each hears what the others send, a robot
// of another name hears nothing; what each prints is kept per entrant.
TEST_F(CompiledRobots, CopiesOfOneRobotTalkAndEveryRobotKeepsItsLog) {
  // TALKER at place 0 sends 1*100+3 = 103 and the copy at place 2 sends 3*100+3 = 303. After
  // wait(1) each reads its teammate's value, then -1 once nothing is left, then its own id.
  compile_robot("TALKER",
                "func main() {\n    send(id() * 100 + alive());\n    wait(1);\n"
                "    print(receive());\n    print(receive());\n    print(id());\n"
                "    while true {\n        wait(1);\n    }\n}\n");
  // QUIET shares no name, so receive() gives -1, and its send gives 0.
  compile_robot("QUIET", "func main() {\n    print(receive());\n    print(send(5));\n}\n");
  MatchSetup setup = prepare({"TALKER", "QUIET", "talker"}, machine_loader(), 5);
  Match match(std::move(setup.entrants), setup.seed, 3);
  while (!match.over()) match.tick();
  EXPECT_EQ(match.log(0), (std::vector<PrintedValue>{{1, 303}, {1, -1}, {1, 1}}));
  EXPECT_EQ(match.log(1), (std::vector<PrintedValue>{{0, -1}, {0, 0}}));
  EXPECT_EQ(match.log(2), (std::vector<PrintedValue>{{1, 103}, {1, -1}, {1, 3}}));
}

// The third edition's shells and senses go through to the world and back:
// a power 3 shell at its own feet (16 damage, 55 ticks of reload), the
// shot heard by the other, messages of many values with their sender.
TEST_F(CompiledRobots, TheThirdEditionsShellsAndSensesReachTheProgram) {
  // GUN fires power 3 at its own feet: reload 55 at tick 0, then 16 damage at tick 1.
  compile_robot("GUN",
                "func main() {\n    fire(0, 0, 3);\n    print(reload());\n    wait(1);\n"
                "    print(damage());\n    print(shell_time());\n    print(shell_damage());\n"
                "    print(teammate(3));\n    print(send(7, 8, 9));\n"
                "    while true {\n        wait(1);\n    }\n}\n");
  compile_robot("EAR",
                "func main() {\n    wait(1);\n    print(heard_time());\n"
                "    print(heard() >= 0 and heard() < 360);\n"
                "    while true {\n        wait(1);\n    }\n}\n");
  // Copied to gun.rac, MATE's code plays under GUN's name in another case, as GUN's teammate.
  compile_robot("MATE",
                "func main() {\n    wait(2);\n    print(receive());\n    print(sender());\n"
                "    print(message(3));\n    print(message(4));\n"
                "    while true {\n        wait(1);\n    }\n}\n");
  std::filesystem::copy_file("MATE.rac", "gun.rac");
  MatchSetup setup = prepare({"GUN", "EAR", "gun"}, machine_loader(), 3);
  Match match(std::move(setup.entrants), setup.seed, 4);
  while (!match.over()) match.tick();
  EXPECT_EQ(match.log(0), (std::vector<PrintedValue>{{0, 55}, {1, 16}, {1, 0}, {1, 0}, {1, 1}, {1, 1}}));
  EXPECT_EQ(match.log(1), (std::vector<PrintedValue>{{1, 0}, {1, 1}}));
  // The copy receives 7 from sender 1; message(3) is the third value, 9, and message(4) lies past
  // the three values sent and reads 0.
  EXPECT_EQ(match.log(2), (std::vector<PrintedValue>{{2, 7}, {2, 1}, {2, 9}, {2, 0}}));
}

TEST_F(CompiledRobots, TheSecondEditionsSensesReachTheProgram) {
  // LOOKER scans 36 ten-degree sectors, prints the first target's id and speed, and then its hit
  // time. It drives until bumped, then prints whether the hit time and direction match.
  compile_robot("LOOKER",
                "func main() {\n    var d;\n    for d = 0 to 35 {\n"
                "        if scan(d * 10, 10) > 0 {\n"
                "            print(target_id());\n            print(target_speed());\n"
                "            break;\n        }\n    }\n"
                "    print(hit_time());\n    drive(heading(), 100);\n"
                "    while bumped() == 0 {\n        wait(1);\n    }\n"
                "    print(hit_time() == time() - 1);\n"
                "    print(hit_direction() >= 0 and hit_direction() < 360);\n}\n");
  compile_robot("STILL", "func main() {\n    while true {\n        wait(1);\n    }\n}\n");
  MatchSetup setup = prepare({"LOOKER", "STILL"}, machine_loader(), 3);
  Match match(std::move(setup.entrants), setup.seed, 2000);
  // Ticks go on only while LOOKER runs, up to the 2000-tick limit.
  while (!match.over() && match.entrant(0).controller->state() == ProgramState::kRunning)
    match.tick();
  const std::vector<PrintedValue> log = match.log(0);
  // Five prints: STILL's id, its speed of 0, -1 before any hit, then two checks that must both be
  // 1.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].value, 2) << "STILL is robot 2";
  EXPECT_EQ(log[1].value, 0) << "standing still";
  EXPECT_EQ(log[2].value, -1) << "not hit yet";
  EXPECT_EQ(log[3].value, 1);
  EXPECT_EQ(log[4].value, 1);
}

}  // namespace
}  // namespace gearfray::arena
