/*
 * Tests of tournament() and its three orderings, run against a FakeHub whose console is fed typed
 * lines and keys, whose command runner calls a scripted arena, and whose folder is a
 * ScratchDirectory. The fixture's fake arena reads the round from the message file the hub wrote
 * before the run, writes one score per robot, records the game and then writes the stop flag. Most
 * tests put ".rac" files, type the answers, run a tournament and then check the report on disk,
 * the games seen, the cleared screens, the pauses and the beeps. A second fixture replaces the
 * fake arena with the real command processor and a shell-script `fast` first on PATH.
 */
#include "match/tournament.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "match/arena_run.h"
#include "platform/command_processor.h"
#include "platform/fake_hub.h"
#include "sound/fake_sound.h"
#include "platform/random.h"
#include "match/commands.h"
#include "workshop/commands.h"
#include "tests/support/program_exit.h"
#include "tests/support/screen_dump.h"

namespace gearfray {
namespace {

// The report file that tournament() writes; the tests read it straight from the scratch directory.
constexpr char kReport[] = "report.dat";

// A copy in std::sort order, so that sets of robots can be compared whatever order the shuffle
// gave them.
std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

class TournamentTest : public ::testing::Test {
 protected:
  // One run of the arena as the fake arena saw it.
  struct Game {
    // The first word of the command line: "fast" in fast mode, "arena" otherwise.
    std::string program;
    // The remaining words: the robot names, without the blank that the tournament's records keep.
    std::vector<std::string> robots;
    std::string message;  // "message.dat" as the run found it
  };

  // Seed 1 makes every test's shuffles repeat from run to run.
  TournamentTest() {
    seed_random(1);
    // The fake arena: every robot on the line scores score_of(round, robot);
    // play goes on unless the game is the one to halt at.
    fake.commands.on_command = [this](const std::string& line) {
      Game game;
      std::istringstream words(line);
      words >> game.program;
      for (std::string robot; words >> robot;) game.robots.push_back(robot);
      // Read before this run writes it, so it holds what the hub wrote for the game: the round and
      // the round count, such as "2 3".
      game.message = dir.get(kMessageFile).value_or("");
      // std::stoi takes the leading number, the round; an empty file gives round 0.
      int round = game.message.empty() ? 0 : std::stoi(game.message);
      std::string scores;
      // One score per robot, each followed by a blank, in command-line order.
      for (const auto& robot : game.robots) scores += std::to_string(score_of(round, robot)) + " ";
      dir.put(kScoreFile, scores);
      games.push_back(game);
      // Written after push_back, so games.size() is this game's number counted from 1, and
      // halt_at_game 0 never matches it.
      dir.put(kMessageFile, games.size() == halt_at_game ? "1" : "0");
      return kCommandRan;
    };
  }

  // Empty files are enough: the tournament only looks at the names it finds.
  void add_robots(std::initializer_list<std::string> names) {
    for (const auto& name : names) dir.put(name + ".rac");
  }

  // Only the two answers are typed; no key is queued for the wait at the end.
  void play(const std::string& rpg, const std::string& rounds, std::int16_t fast = 0) {
    fake.console.type_line(rpg);
    fake.console.type_line(rounds);
    tournament(fake.console, fake.commands, fake.folder, fake.clock, fast);
  }

  // Counts only pauses of exactly `ms`, such as the 2000 ms after each round's standings.
  int pauses_of(int ms) {
    return static_cast<int>(std::count(fake.clock.pauses.begin(), fake.clock.pauses.end(), ms));
  }

  FakeHub fake;
  ScratchDirectory dir;
  std::vector<Game> games;
  // By default every robot scores 0 in every round.
  std::function<int(int, const std::string&)> score_of = [](int, const std::string&) { return 0; };
  // The flag written after this game is "1" only when games.size() equals this number.
  std::size_t halt_at_game = 0;  // counted from 1; 0: never
};

TEST_F(TournamentTest, RefusedAnswersBeepAndLeaveTheDiskAlone) {
  // Each answer is out of range, not a number or too big for an int; "32768" is one above
  // INT16_MAX, the highest round count accepted.
  const std::vector<std::vector<std::string>> cases = {
      {"1"},      {"6"},       {"abc"},    {""},         {"-3"},         {"99999999999"},
      {"3", "0"}, {"3", "-1"}, {"3", "x"}, {"3", "   "}, {"2", "32768"}, {"2", "99999999999"}};
  for (const auto& lines : cases) {
    // A fresh hub and folder for each case, so beeps and files do not carry over from one case to
    // the next.
    FakeHub local;
    ScratchDirectory scratch;
    scratch.put("A.rac");
    scratch.put("B.rac");
    scratch.put(kReport, "old");
    for (const auto& line : lines) local.console.type_line(line);
    // An extra line after the answers: one read per answer line shows that nothing more is read
    // once an answer is refused.
    local.console.type_line("not read");
    tournament(local.console, local.commands, local.folder, local.clock, 0);
    std::string trace = lines.size() == 1 ? lines[0] : lines[0] + " / " + lines[1];
    EXPECT_EQ(local.sound->beeps(), 1) << trace;
    EXPECT_TRUE(local.commands.lines.empty()) << trace;
    // The old report stays because a refused answer returns before the report is opened.
    EXPECT_EQ(scratch.get(kReport), "old") << trace;
    EXPECT_EQ(local.console.read_positions.size(), lines.size()) << trace;
  }
}

TEST_F(TournamentTest, EndOfInputAtAQuestionReturnsWithoutABeep) {
  // 0 answers: the input ends at the first question; 1 answer: it ends at the second.
  for (std::size_t answered : {0u, 1u}) {
    FakeHub local;
    ScratchDirectory scratch;
    scratch.put("A.rac");
    scratch.put("B.rac");
    if (answered) local.console.type_line("2");
    tournament(local.console, local.commands, local.folder, local.clock, 0);
    EXPECT_EQ(local.sound->beeps(), 0) << answered;
    EXPECT_TRUE(local.commands.lines.empty()) << answered;
    // No report file is created at all.
    EXPECT_FALSE(scratch.get(kReport)) << answered;
  }
}

// "3 robots" is taken as 3: the leading number counts.
TEST_F(TournamentTest, QuestionsStandOnAClearedScreenAndTheLeadingNumberCounts) {
  add_robots({"A", "B", "C"});
  fake.console.type_line("3 robots");
  fake.console.type_line("2");
  fake.console.type("z");  // the key at the end
  tournament(fake.console, fake.commands, fake.folder, fake.clock, 0);
  ASSERT_GE(fake.console.cleared_screens().size(), 2u) << fake.console.output();
  // Screen 1 is the one cleared after the answers, so it still shows both questions.
  const std::string& questions = fake.console.cleared_screens()[1];
  EXPECT_EQ(row_of(questions, 1), "");
  EXPECT_EQ(row_of(questions, 2), "Enter the number of robots per game: 3 robots");
  EXPECT_EQ(row_of(questions, 3), "");
  EXPECT_EQ(row_of(questions, 4), "Enter the number of rounds: 2");
  // The first prompt is 37 characters long and follows a blank line, so the answer is read at
  // column 38 of row 2; the 28-character rounds prompt puts the second at column 29 of row 4.
  EXPECT_EQ(fake.console.read_positions[0], std::make_pair(38, 2));
  EXPECT_EQ(fake.console.read_positions[1], std::make_pair(29, 4));
  // Exactly rpg robots: one game a round with all of them.
  ASSERT_EQ(games.size(), 2u);
  for (const auto& game : games) EXPECT_EQ(sorted(game.robots), (std::vector<std::string>{"A", "B", "C"}));
  // The "z" typed for the last wait has been read.
  EXPECT_TRUE(fake.console.keyboard_empty());
  EXPECT_EQ(fake.sound->beeps(), 0);
}

TEST_F(TournamentTest, UnevenCountWarnsAndSmallXAloneAborts) {
  struct Case {
    const char* key;  // "" : end of input
    bool goes_on;
  } cases[] = {{"x", false}, {"X", true}, {" ", true}, {"", false}};
  for (const auto& c : cases) {
    FakeHub local;
    ScratchDirectory scratch;
    for (const char* name : {"G", "A", "F", "B", "E", "C", "D"}) scratch.put(std::string(name) + ".rac");
    std::vector<std::string> played;
    // Every word after the program name is a robot; the message file is set to "0" so that play
    // goes on.
    local.commands.on_command = [&](const std::string& line) {
      std::istringstream words(line);
      std::string word;
      for (words >> word; words >> word;) played.push_back(word);
      scratch.put(kMessageFile, "0");
      return kCommandRan;
    };
    local.console.type_line("3");
    local.console.type_line("1");
    local.console.type(c.key);
    tournament(local.console, local.commands, local.folder, local.clock, 0);
    // When play goes on, a later clear records the warning as screen 3; after an abort it is still
    // on the screen.
    const std::string& warning = local.console.cleared_screens().size() > 3
                                     ? local.console.cleared_screens()[3]
                                     : local.console.screen().dump();
    // 7 robots, 3 a game: 7 % 3 is 1, so 7 / 3 * 3 = 6 play.
    EXPECT_EQ(row_of(warning, 1), "There are 7 robots in the directory. 7 does not divide evenly") << c.key;
    EXPECT_EQ(row_of(warning, 2), "by 3. If you continue, the last robots, (alphabetically) will be");
    EXPECT_EQ(row_of(warning, 3), "left out of the tournament.");
    EXPECT_EQ(row_of(warning, 4), "");
    EXPECT_EQ(row_of(warning, 5), "Hit x to abort, or any other key to continue.");
    EXPECT_EQ(local.sound->beeps(), 0);
    if (c.goes_on) {
      EXPECT_EQ(sorted(played), (std::vector<std::string>{"A", "B", "C", "D", "E", "F"})) << c.key;
      // G, last in name order, is left out and appears nowhere in the report.
      EXPECT_EQ(scratch.get(kReport).value_or("").find("G "), std::string::npos);
    } else {
      EXPECT_TRUE(played.empty());
      EXPECT_FALSE(scratch.get(kReport));
    }
  }
}

// With no robots, 0 % 2 is 0, so there is no warning; no games are played, but each round still
// writes its heading and pauses.
TEST_F(TournamentTest, NoRobotsRunsEmptyRoundsWithoutAWarning) {
  play("2", "2");
  EXPECT_TRUE(games.empty());
  EXPECT_EQ(dir.get(kReport), "\n\nTotal score after round 1:\n\n\n\nTotal score after round 2:\n\n");
  EXPECT_EQ(pauses_of(2000), 2);
  for (const auto& screen : fake.console.cleared_screens())
    EXPECT_EQ(screen.find("There are"), std::string::npos);
  // The last screen holds only its heading.
  EXPECT_EQ(fake.console.screen().dump(), "Standings after round 2:\n" + std::string(24, '\n'));
}

// One robot with two a game: 1 % 2 is 1 and 1 / 2 * 2 is 0, so after the warning nobody plays and
// the report gets a heading without entries.
TEST_F(TournamentTest, OneRobotTwoPerGameLeavesNoneInPlay) {
  add_robots({"SOLO"});
  fake.console.type_line("2");
  fake.console.type_line("1");
  fake.console.type(" ");  // go on at the warning
  tournament(fake.console, fake.commands, fake.folder, fake.clock, 0);
  ASSERT_GE(fake.console.cleared_screens().size(), 4u);
  EXPECT_EQ(row_of(fake.console.cleared_screens()[3], 1),
            "There are 1 robots in the directory. 1 does not divide evenly");
  EXPECT_EQ(row_of(fake.console.cleared_screens()[3], 2),
            "by 2. If you continue, the last robots, (alphabetically) will be");
  EXPECT_TRUE(games.empty());
  EXPECT_EQ(dir.get(kReport), "\n\nTotal score after round 1:\n\n");
}

TEST_F(TournamentTest, EveryRobotPlaysOncePerRoundAndAllGamesHearTheRound) {
  // Byte order puts capitals before small letters: A C D F b e.
  add_robots({"F", "b", "A", "e", "C", "D"});
  // Each robot scores its first byte, so the standings order differs from name order after round
  // 1.
  score_of = [](int, const std::string& robot) { return robot[0]; };  // orders change between rounds
  play("2", "3", 1);
  ASSERT_EQ(games.size(), 9u);

  // Each round starts its shuffle from name order, whatever the standings.
  seed_random(1);
  std::vector<tournament_type> expected;
  for (const char* name : {"A", "C", "D", "F", "b", "e"}) expected.push_back({std::string(name) + " ", 0});
  for (int round = 0; round < 3; ++round) {
    sort_by_name(expected);
    shuffle(expected);
    std::vector<std::string> in_round;
    for (int i = 0; i < 3; ++i) {
      const Game& game = games[static_cast<std::size_t>(round * 3 + i)];
      EXPECT_EQ(game.program, "fast");
      // Every game of a round hears the same message: the round, then the round count.
      EXPECT_EQ(game.message, std::to_string(round + 1) + " 3");
      ASSERT_EQ(game.robots.size(), 2u);
      for (int k = 0; k < 2; ++k) {
        // The arena gets the bare name; the record's name has one blank after it.
        EXPECT_EQ(game.robots[k] + " ", expected[static_cast<std::size_t>(i * 2 + k)].name);
        in_round.push_back(game.robots[k]);
      }
    }
    EXPECT_EQ(sorted(in_round), (std::vector<std::string>{"A", "C", "D", "F", "b", "e"}));
  }
}

TEST_F(TournamentTest, NormalModeRunsTheArenaProgram) {
  add_robots({"A", "B"});
  play("2", "1", 0);
  ASSERT_EQ(fake.commands.lines.size(), 1u);
  // Normal mode runs "arena", and the command line ends with a blank after the last robot.
  EXPECT_EQ(fake.commands.lines[0].substr(0, 6), "arena ");
  EXPECT_EQ(fake.commands.lines[0].back(), ' ');
}

// A seed whose first shuffle of the six names puts ALPHA before ECHO, the
// order of their tie in the first round of the example.
unsigned seed_putting_alpha_before_echo(std::vector<tournament_type> robots) {
  // Tries seeds from 1 upward and returns the first whose shuffle puts ALPHA before ECHO; the
  // search does not end if no seed does.
  for (unsigned seed = 1;; ++seed) {
    seed_random(seed);
    std::vector<tournament_type> trial = robots;
    shuffle(trial);
    auto at = [&](const char* name) {
      return std::find_if(trial.begin(), trial.end(), [&](auto& r) { return r.name == name; });
    };
    // ALPHA and ECHO both have 9 after round 1; the stable score sort keeps the shuffle's order
    // for them, so this seed fixes which of the two stands first.
    if (at("ALPHA ") < at("ECHO ")) return seed;
  }
}

TEST_F(TournamentTest, SixRobotsGiveTheExampleReportAndStandings) {
  const char* names[] = {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO", "FOXTROT"};
  std::vector<tournament_type> robots;
  for (const char* name : names) {
    // The extension in capitals: the folder search still finds these robots.
    dir.put(std::string(name) + ".RAC");
    robots.push_back({std::string(name) + " ", 0});
  }
  std::map<std::string, int> round1 = {{"ALPHA", 9}, {"BRAVO", 4}, {"CHARLIE", 14},
                                       {"DELTA", 0}, {"ECHO", 9},  {"FOXTROT", 2}};
  std::map<std::string, int> round2 = {{"ALPHA", 8}, {"BRAVO", 3}, {"CHARLIE", 1},
                                       {"DELTA", 8}, {"ECHO", 3},  {"FOXTROT", 0}};
  score_of = [&](int round, const std::string& robot) { return (round == 1 ? round1 : round2)[robot]; };
  seed_random(seed_putting_alpha_before_echo(robots));
  fake.console.type_line("3");
  fake.console.type_line("2");
  fake.console.type("k");
  tournament(fake.console, fake.commands, fake.folder, fake.clock, 0);

  // Each entry is "%9s:%3d  ": "CHARLIE " is 8 bytes, padded to 9. Four entries fill a line; round
  // 2's totals are ALPHA 9 + 8 = 17, CHARLIE 14 + 1 = 15, ECHO 9 + 3 = 12, DELTA 0 + 8 = 8, BRAVO
  // 4 + 3 = 7 and FOXTROT 2 + 0 = 2.
  EXPECT_EQ(dir.get(kReport),
            "\n\nTotal score after round 1:\n\n"
            " CHARLIE : 14     ALPHA :  9      ECHO :  9     BRAVO :  4  \n"
            " FOXTROT :  2     DELTA :  0  "
            "\n\nTotal score after round 2:\n\n"
            "   ALPHA : 17   CHARLIE : 15      ECHO : 12     DELTA :  8  \n"
            "   BRAVO :  7   FOXTROT :  2  ");
  // Six robots, three a game: two games in each of two rounds.
  EXPECT_EQ(games.size(), 4u);
  // Round 1's standings stood on the screen until round 2's were drawn.
  const std::string& first = fake.console.cleared_screens().back();
  EXPECT_EQ(row_of(first, 1), "Standings after round 1:");
  EXPECT_EQ(row_of(first, 2), "");
  EXPECT_EQ(row_of(first, 3), " CHARLIE : 14     ALPHA :  9      ECHO :  9     BRAVO :  4");
  EXPECT_EQ(row_of(first, 4), " FOXTROT :  2     DELTA :  0");
  EXPECT_EQ(row_of(fake.console.screen().dump(), 3),
            "   ALPHA : 17   CHARLIE : 15      ECHO : 12     DELTA :  8");
  // Two seconds after each round, then one key.
  EXPECT_EQ(fake.clock.pauses, (std::vector<int>{2000, 2000}));
  EXPECT_TRUE(fake.sound->events.empty());
  // Three reads: the two answers and the key at the end.
  EXPECT_EQ(fake.console.read_positions.size(), 3u);
  EXPECT_TRUE(fake.console.keyboard_empty());
}

TEST_F(TournamentTest, EightRobotsEndEveryBlockWithAFullLine) {
  add_robots({"A", "B", "C", "D", "E", "F", "G", "H"});
  // Scores run from A = 1 to H = 8, so round 2 doubles every total.
  score_of = [](int, const std::string& robot) { return robot[0] - 'A' + 1; };
  play("4", "2");
  // Eight entries make exactly two lines of four, so each block ends with a line break: (k + 1) %
  // 4 is 0 at k = 3 and k = 7.
  const std::string line1 = "       H :  8         G :  7         F :  6         E :  5  \n";
  const std::string line2 = "       D :  4         C :  3         B :  2         A :  1  \n";
  const std::string line3 = "       H : 16         G : 14         F : 12         E : 10  \n";
  const std::string line4 = "       D :  8         C :  6         B :  4         A :  2  \n";
  EXPECT_EQ(dir.get(kReport), "\n\nTotal score after round 1:\n\n" + line1 + line2 +
                                  "\n\nTotal score after round 2:\n\n" + line3 + line4);
}

TEST_F(TournamentTest, EqualTotalsStandInTheOrderOfTheShuffle) {
  // The stable sort keeps B before D among the 5s and A, C, E in order among the 1s.
  std::vector<tournament_type> robots = {{"A ", 1}, {"B ", 5}, {"C ", 1}, {"D ", 5}, {"E ", 1}};
  sort_by_score(robots);
  std::string order;
  for (const auto& r : robots) order += r.name;
  EXPECT_EQ(order, "B D A C E ");
}

TEST_F(TournamentTest, NamesSortByteByByteAndAPrefixFirst) {
  // Unsigned bytes: '9' < 'A' < 'B' < '_' < 'b' < 0xE9; "AB " comes before "ABC " because its
  // blank is lower than 'C'.
  std::vector<tournament_type> robots = {{"b ", 0}, {"ABC ", 0}, {"\xe9t ", 0}, {"AB ", 0},
                                         {"B ", 0}, {"_ ", 0},   {"9 ", 0}};
  sort_by_name(robots);
  std::string order;
  for (const auto& r : robots) order += r.name;
  EXPECT_EQ(order, "9 AB ABC B _ b \xe9t ");
}

TEST_F(TournamentTest, ShuffleKeepsEveryRobotAndMovesThem) {
  std::vector<tournament_type> robots;
  for (char c = 'A'; c <= 'T'; ++c) robots.push_back({std::string(1, c) + " ", 0});
  // One robot: the shuffle's loop does not run while only one is left, so it stays put and draws
  // no number.
  std::vector<tournament_type> one = {{"ONLY ", 0}};
  seed_random(7);
  shuffle(one);
  shuffle(robots);
  std::vector<std::string> names;
  for (const auto& r : robots) names.push_back(r.name);
  std::vector<std::string> alphabetical = sorted(names);
  // With seed 7, twenty robots do not stay in name order.
  EXPECT_NE(names, alphabetical);
  // Twenty distinct names remain: the shuffle only swaps records.
  EXPECT_EQ(std::adjacent_find(alphabetical.begin(), alphabetical.end()), alphabetical.end());
  EXPECT_EQ(alphabetical.size(), 20u);
  EXPECT_EQ(one[0].name, "ONLY ");
}

TEST_F(TournamentTest, HaltInTheFirstRoundLeavesOnlyTheHaltLine) {
  add_robots({"A", "B", "C", "D", "E", "F"});
  // The first game's arena writes "1" as the stop flag.
  halt_at_game = 1;
  fake.console.type_line("2");
  fake.console.type_line("5");
  fake.console.type("k");
  // Left unread: the halt waits for one key only, and the "k" answers it.
  fake.console.type_line("left over");
  tournament(fake.console, fake.commands, fake.folder, fake.clock, 0);
  EXPECT_EQ(games.size(), 1u);
  // The report was emptied before the first game and no round had finished, so the halt line is
  // all it holds.
  EXPECT_EQ(dir.get(kReport), "Tournament halted by operator.\n");
  // The output ends with the 31 characters of the halt line.
  EXPECT_EQ(fake.console.output().substr(fake.console.output().size() - 31),
            "Tournament halted by operator.\n");
  // No round finished, so there is no standings pause.
  EXPECT_EQ(pauses_of(2000), 0);
  EXPECT_EQ(fake.console.read_positions.size(), 3u);
  EXPECT_EQ(*fake.console.read_line(80), "left over");
}

TEST_F(TournamentTest, HaltInALaterRoundContinuesTheLastLine) {
  add_robots({"A", "B", "C", "D", "E", "F"});
  // Scores run from A = 0 to F = 5.
  score_of = [](int, const std::string& robot) { return robot[0] - 'A'; };
  // Three a game gives two games a round, so game 4 is the second game of round 2.
  halt_at_game = 4;  // the second game of round 2
  play("3", "4");
  EXPECT_EQ(games.size(), 4u);
  // Six entries leave the second line with two and no line break, so the halt line continues it.
  EXPECT_EQ(dir.get(kReport),
            "\n\nTotal score after round 1:\n\n"
            "       F :  5         E :  4         D :  3         C :  2  \n"
            "       B :  1         A :  0  Tournament halted by operator.\n");
  EXPECT_EQ(pauses_of(2000), 1);
  // The unfinished round's standings are not shown.
  EXPECT_EQ(fake.console.output().find("Standings after round 2"), std::string::npos);
}

TEST_F(TournamentTest, AGameThatCannotBeRunScoresNothingAndPlayGoesOn) {
  add_robots({"A", "B", "C", "D"});
  auto arena = fake.commands.on_command;
  fake.commands.on_command = [&](const std::string& line) {
    // Only the first command, for the first game, is not started.
    if (fake.commands.lines.size() == 1) {
      // Written to show that a run that did not take place leaves its stop flag unread, so play
      // goes on.
      dir.put(kMessageFile, "1");  // not read: the run did not take place
      return kCommandNotStarted;
    }
    return arena(line);
  };
  score_of = [](int, const std::string&) { return 10; };
  play("2", "1");
  EXPECT_NE(fake.console.output().find(
                "Could not run file interprt.exe\nfurther results may be incorrect.\n"),
            std::string::npos);
  // Both games of the single round were tried.
  EXPECT_EQ(fake.commands.lines.size(), 2u);
  // The two robots of the first game received nothing, and stand last.
  std::string report = dir.get(kReport).value_or("");
  std::string totals;
  // The "\n\n" searched for from position 2 is the one after the heading's colon, so every ':'
  // found after it belongs to an entry; substr(at, 4) takes the colon and the three-wide total,
  // such as ": 10".
  for (std::size_t at = report.find(':', report.find("\n\n", 2)); at != std::string::npos;
       at = report.find(':', at + 1)) {
    totals += report.substr(at, 4);
  }
  // The winners of the second game have 10; the robots of the first game have 0.
  EXPECT_EQ(totals, ": 10: 10:  0:  0");
}

TEST_F(TournamentTest, OldScoresOfAnyLetterCaseNeverCountAndOnlyTheFirstGameSearchesForThem) {
  add_robots({"A", "B"});
  // Left before the first game, these 50s must never count.
  dir.put("SCORE.DAT", "50 50");    // left by an earlier tournament
  dir.put("STATS.JSON", "{}");
  int game = 0;
  fake.commands.on_command = [&](const std::string&) {
    ++game;
    // Games 1 and 3 leave no scores; game 2 writes them in capitals.
    if (game == 2) dir.put("SCORE.DAT", "10 10");
    // Game 2's scores are written in capitals, game 4's under the exact name; games 1 and 3 write
    // none.
    if (game == 4) dir.put(kScoreFile, "100 100");
    dir.put(kMessageFile, "0");
    return kCommandRan;
  };
  play("2", "4");
  const std::string report = dir.get(kReport).value_or("");
  const std::string last = report.substr(report.rfind("round 4"));
  // 10 from game 2 plus 100 from game 4 gives 110.
  EXPECT_NE(last.find("A :110"), std::string::npos) << report;
  EXPECT_NE(last.find("B :110"), std::string::npos) << report;
  // The capitalised stats file is gone after the tournament.
  EXPECT_FALSE(dir.get("STATS.JSON"));
  // The folder is searched for the names in other letter cases before the
  // first game, and again only after the game that wrote one so.
  EXPECT_EQ(fake.folder.removals,
            (std::vector<std::string>{"any case stats.json", "any case score.dat",  // game 1
                                      "exact stats.json", "exact score.dat",        // game 2
                                      "exact stats.json", "exact score.dat", "any case score.dat",
                                      "exact stats.json", "exact score.dat"}));
}

TEST_F(TournamentTest, AnExchangeFileFailureIsToldAndTheGameCounts) {
  add_robots({"A", "B"});
  // The folder refuses every write to the message file.
  fake.folder.refuse_write.insert(kMessageFile);
  score_of = [](int, const std::string& robot) { return robot == "A" ? 3 : 4; };
  play("2", "1");
  // The error stands right after the rounds question, where the cursor was when the hub wrote the
  // message file.
  EXPECT_NE(fake.console.output().find("Enter the number of rounds: Error opening message\n"),
            std::string::npos);
  // The game still counts: B 4, A 3.
  EXPECT_EQ(dir.get(kReport), "\n\nTotal score after round 1:\n\n       B :  4         A :  3  ");
}

TEST_F(TournamentTest, AReportThatCannotBeCreatedEndsTheProgramWithFailure) {
  add_robots({"A", "B"});
  dir.put(kReport, "kept");
  // The report cannot be opened for writing.
  fake.folder.refuse_write.insert(kReport);
  fake.console.type_line("2");
  fake.console.type_line("1");
  // exit_status_of catches the program's end and returns its status, 1.
  EXPECT_EQ(exit_status_of(
                [this] { tournament(fake.console, fake.commands, fake.folder, fake.clock, 0); }),
            1);
  // Nothing but the two prompts and the error was printed.
  EXPECT_EQ(fake.console.output(),
            "\nEnter the number of robots per game: \nEnter the number of rounds: Error opening "
            "message\n");
  EXPECT_TRUE(fake.commands.lines.empty());
  // The earlier report is untouched.
  EXPECT_EQ(dir.get(kReport), "kept");
}

TEST_F(TournamentTest, TotalsSaturateAndWideTotalsWidenTheirEntry) {
  add_robots({"ALPHA", "BRAVO"});
  // Each round adds 30000 to ALPHA and -1234 to BRAVO.
  score_of = [](int, const std::string& robot) { return robot == "ALPHA" ? 30000 : -1234; };
  play("2", "2");
  std::string report = dir.get(kReport).value_or("");
  // The test expects ALPHA's 60000 held at 32767, the int16 maximum; BRAVO's -2468 is five
  // characters, wider than %3d, so its entry widens instead of being cut.
  EXPECT_EQ(report.substr(report.rfind(":\n\n") + 3), "   ALPHA :32767     BRAVO :-2468  ");
}

// An earlier tournament's report is gone before the first game.
TEST_F(TournamentTest, ReportIsOnDiskAfterEveryRound) {
  add_robots({"A", "B"});
  dir.put(kReport, "\n\nTotal score after round 1:\n\n    OLD1 : 99      OLD2 : 98  ");
  std::vector<std::string> seen;
  auto arena = fake.commands.on_command;
  fake.commands.on_command = [&](const std::string& line) {
    // Records the report as it stands on disk just before each game runs.
    seen.push_back(dir.get(kReport).value_or("(none)"));
    return arena(line);
  };
  score_of = [](int, const std::string& robot) { return robot == "A" ? 1 : 2; };
  play("2", "3");
  ASSERT_EQ(seen.size(), 3u);
  // Already empty before game 1: the old report is gone at once.
  EXPECT_EQ(seen[0], "");
  EXPECT_EQ(seen[1], "\n\nTotal score after round 1:\n\n       B :  2         A :  1  ");
  // Round 2's block has the same length as round 1's (B 4, A 2 have the same widths), so the
  // second round's block is on disk before game 3.
  EXPECT_EQ(seen[2].size(), 2 * seen[1].size());
}

// While the player reads the last standings or the halt line, a killed
// program would leave the report as it stands on disk.
TEST_F(TournamentTest, ReportIsOnDiskWhileTheLastKeyIsAwaited) {
  add_robots({"A", "B"});
  score_of = [](int, const std::string& robot) { return robot == "A" ? 1 : 2; };
  const std::string round1 = "\n\nTotal score after round 1:\n\n       B :  2         A :  1  ";
  const std::string round2 = "\n\nTotal score after round 2:\n\n       B :  4         A :  2  ";
  struct Case {
    std::size_t halt_at_game;
    std::string on_disk;
  } cases[] = {{0, round1 + round2}, {2, round1 + "Tournament halted by operator.\n"}};
  for (const auto& c : cases) {
    // The fixture's arena and games are reused for both cases, so the record of games is cleared
    // first.
    games.clear();
    halt_at_game = c.halt_at_game;
    std::optional<std::string> at_key;
    // Records the report as it stands on disk when the last key is read.
    fake.console.on_key = [&] { at_key = dir.get(kReport); };
    play("2", "2");
    EXPECT_EQ(at_key, c.on_disk) << c.halt_at_game;
  }
}

// A report that cannot be written on (a full disk, here a file-size
// limit) keeps the rounds written before it, whole; play goes on, and the
// player is told at once and again on the last screen.
TEST_F(TournamentTest, AReportThatCannotBeWrittenKeepsTheRoundsBeforeAndSaysSo) {
  add_robots({"A", "B"});
  score_of = [](int, const std::string& robot) { return robot == "A" ? 1 : 2; };
  const std::string round1 = "\n\nTotal score after round 1:\n\n       B :  2         A :  1  ";
  const std::string told = "Error writing report.dat: round 2 and later are not in it.";
  auto count = [&](const std::string& screen) {
    std::size_t n = 0;
    for (std::size_t at = screen.find(told); at != std::string::npos; at = screen.find(told, at + 1)) ++n;
    return n;
  };
  for (const char* rounds : {"2", "3"}) {
    FakeHub local;
    games.clear();
    // A fresh hub with the fixture's fake arena, whose games and scores still go through the
    // fixture's state.
    local.commands.on_command = fake.commands.on_command;
    {
      // Five bytes more than round 1's block: that block fits and round 2's does not, so the
      // report lacks round 2 and later.
      FileSizeLimit limit(static_cast<long>(round1.size() + 5));
      local.console.type_line("2");
      local.console.type_line(rounds);
      tournament(local.console, local.commands, local.folder, local.clock, 0);
    }
    // The limit has ended with its scope, and the report still holds round 1 exactly.
    EXPECT_EQ(dir.get(kReport), round1) << rounds;
    // Play goes on after the failure: one game a round, every round.
    EXPECT_EQ(games.size(), static_cast<std::size_t>(std::stoi(rounds))) << rounds;
    // Told below round 2's standings, and once on the last screen: there
    // again when that is round 3's.
    const bool three = std::string(rounds) == "3";
    const auto& screens = local.console.cleared_screens();
    ASSERT_FALSE(screens.empty());
    // With three rounds, the screen cleared last is round 2's standings, where the failure was
    // told when it happened; with two, it is round 1's, which predates the failure.
    const std::string& before_last = screens.back();
    EXPECT_NE(before_last.find(three ? "Standings after round 2" : "Standings after round 1"),
              std::string::npos) << before_last;
    EXPECT_EQ(count(before_last), three ? 1u : 0u) << before_last;
    // The last screen tells it once: with two rounds because it failed there, with three because
    // of the reminder before the last key.
    EXPECT_EQ(count(local.console.screen().dump()), 1u) << local.console.screen().dump();
  }
}

TEST_F(TournamentTest, MoreThanTheTableHoldsPlaysTheFirstInNameOrder) {
  char name[8];
  // R202 down to R000: 203 robots, put in reverse so that name order must be restored.
  for (int i = 202; i >= 0; --i) {
    std::snprintf(name, sizeof name, "R%03d", i);
    dir.put(std::string(name) + ".rac");
  }
  fake.console.type_line("2");
  fake.console.type_line("1");
  fake.console.type(" ");
  tournament(fake.console, fake.commands, fake.folder, fake.clock, 0);
  // Screen 3 is the notice, cleared when the first standings were drawn.
  const std::string& notice = fake.console.cleared_screens()[3];
  EXPECT_EQ(row_of(notice, 1), "There are 203 robots in the directory. A tournament takes at most 200:");
  EXPECT_EQ(row_of(notice, 2), "if you continue, only the first 200 (alphabetically) will play.");
  EXPECT_EQ(row_of(notice, 4), "Hit x to abort, or any other key to continue.");
  std::set<std::string> played;
  for (const auto& game : games) played.insert(game.robots.begin(), game.robots.end());
  // The first 200 in name order, R000 to R199, two a game: 100 games.
  EXPECT_EQ(games.size(), 100u);
  EXPECT_EQ(played.size(), 200u);
  EXPECT_EQ(*played.rbegin(), "R199");
  // 200 divides by 2: no second warning.
  EXPECT_EQ(fake.console.output().find("does not divide"), std::string::npos);

  // A second tournament with a fresh hub: a small x at the notice leaves no games and the old
  // report.
  FakeHub local;
  local.console.type_line("2");
  local.console.type_line("1");
  local.console.type("x");
  dir.put(kReport, "old");
  tournament(local.console, local.commands, local.folder, local.clock, 0);
  EXPECT_TRUE(local.commands.lines.empty());
  EXPECT_EQ(dir.get(kReport), "old");
}

// The real command processor with a stand-in arena program first on PATH.
class TournamentThroughTheShellTest : public ::testing::Test {
 protected:
  // Puts the scratch tools folder first on PATH and sets GEARFRAY_TOOLS to an empty value.
  TournamentThroughTheShellTest()
      : tools_(dir.path() + "/tools"), path_("PATH", dir.path() + "/tools:/usr/bin:/bin"),
        companions_("GEARFRAY_TOOLS", "") {
    mkdir("tools", 0755);
    // Every command goes through the real shell.
    fake.commands.on_command = [](const std::string& line) { return run_through_shell(line); };
  }

  // A stand-in arena: notes each robot it is given, scores them 1, 2, ... in
  // command-line order, lets play go on, and ends with a failure status,
  // which must not matter.
  void install_fast() {
    // Empties score.dat, appends each argument to robots.log on a line of its own, writes 1, 2,
    // ... as scores, writes stop flag 0 and exits with status 3.
    dir.put("tools/fast",
            "#!/bin/sh\n"
            ": > score.dat\n"
            "n=0\n"
            "for robot in \"$@\"; do\n"
            "  n=$((n + 1))\n"
            "  printf '%s\\n' \"$robot\" >> robots.log\n"
            "  printf '%d ' \"$n\" >> score.dat\n"
            "done\n"
            "printf 0 > message.dat\n"
            "exit 3\n");
    chmod("tools/fast", 0755);
  }

  FakeHub fake;
  ScratchDirectory dir;
  std::string tools_;
  EnvironmentOverride path_;
  EnvironmentOverride companions_;
};

TEST_F(TournamentThroughTheShellTest, HostileRobotNamesReachTheArenaUnchanged) {
  install_fast();
  // Names with shell syntax: if one were run as shell code, it would create the file P, Q or R.
  std::vector<std::string> names = {"ALPHA", "$(>P)", "a;>Q", "it's", "a b", "x|>R", "*", "-n"};
  for (const auto& name : names) dir.put(name + ".rac");
  // Eight robots, four a game, two rounds: four games, each name seen twice.
  fake.console.type_line("4");
  fake.console.type_line("2");
  tournament(fake.console, fake.commands, fake.folder, fake.clock, 1);

  ASSERT_EQ(fake.commands.lines.size(), 4u);
  std::vector<std::string> expected;
  for (const auto& name : names) expected.insert(expected.end(), 2, name);
  std::vector<std::string> seen;
  std::istringstream log(dir.get("robots.log").value_or(""));
  for (std::string line; std::getline(log, line);) seen.push_back(line);
  EXPECT_EQ(sorted(seen), sorted(expected));
  for (const char* planted : {"P", "Q", "R"}) EXPECT_FALSE(dir.get(planted)) << planted;
  EXPECT_EQ(fake.console.output().find("Error"), std::string::npos);
  // Every robot took part in every round: eight entries per block.
  std::string report = dir.get(kReport).value_or("");
  // "a;>Q " is 5 bytes, padded with four blanks to 9.
  EXPECT_NE(report.find("    a;>Q :"), std::string::npos);
  // Two headings and eight entries per round, each with one colon; no name holds one.
  EXPECT_EQ(std::count(report.begin(), report.end(), ':'), 2 + 2 * 8);
}

TEST_F(TournamentThroughTheShellTest, ControlBytesInNamesReachTheArenaAndTheReportButNotTheScreen) {
  install_fast();
  // An escape sequence, control bytes, DEL, and bytes above 0x7f.
  const std::vector<std::string> names = {"\x1b[2J", "B\x07\x01", "C\x7f", "\xc3\xa9t\xc3\xa9"};
  for (const auto& name : names) dir.put(name + ".rac");
  fake.console.type_line("4");
  fake.console.type_line("1");
  tournament(fake.console, fake.commands, fake.folder, fake.clock, 1);

  ASSERT_EQ(fake.commands.lines.size(), 1u);
  std::vector<std::string> seen;
  std::istringstream log(dir.get("robots.log").value_or(""));
  for (std::string line; std::getline(log, line);) seen.push_back(line);
  EXPECT_EQ(sorted(seen), sorted(names));
  // The report is a record of the robots as their files name them.
  std::string report = dir.get(kReport).value_or("");
  // The report holds each name with its raw bytes.
  for (const auto& name : names) EXPECT_NE(report.find(name + " :"), std::string::npos) << report;
  // The screen shows one '?' for each such byte, in the same columns.
  for (char c : fake.console.output()) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << int(c);
  std::string standings = fake.console.screen().row_text(3);
  // Padding is counted on the stored bytes and each such byte shows as one '?', so the columns
  // match the report: "\x1b[2J " is 5 bytes and gets four blanks.
  for (const char* shown : {"    ?[2J :", "     B?? :", "      C? :", "   ??t?? :"})
    EXPECT_NE(standings.find(shown), std::string::npos) << standings;
}

TEST_F(TournamentThroughTheShellTest, AMissingArenaProgramIsARunThatHaltsPlay) {
  // Normal mode runs "arena", which is not on PATH.
  install_fast();  // there is a fast program, but normal mode wants arena
  for (const char* name : {"A", "B", "C", "D"}) dir.put(std::string(name) + ".rac");
  fake.console.type_line("2");
  fake.console.type_line("3");
  tournament(fake.console, fake.commands, fake.folder, fake.clock, 0);
  // The first game halts play, so only one command runs.
  ASSERT_EQ(fake.commands.lines.size(), 1u);
  // The shell ran and found no arena: no scores, and "message.dat" still
  // holds the round number, which reads as a halt.
  EXPECT_EQ(fake.console.output().substr(fake.console.output().find("Error")),
            "Error getting scores\nTournament halted by operator.\n");
  // The hub's message for round 1 of 3 stays, and its leading number 1 is taken as the stop flag.
  EXPECT_EQ(dir.get(kMessageFile), "1 3");
  // No round finished, so the halt line is all the report holds.
  EXPECT_EQ(dir.get(kReport), "Tournament halted by operator.\n");
}

}  // namespace
}  // namespace gearfray
