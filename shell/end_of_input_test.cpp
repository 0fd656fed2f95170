// The keyboard ends (input from a file that runs out, a closed terminal)
// at every question and every wait of the game: each one goes back towards
// the menu, which then ends the program as option 7 does. Nothing runs
// that was not asked for, and nothing waits for ever.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/arena_run.h"
#include "platform/fake_hub.h"
#include "shell/gearfray.h"
#include "sound/sound.h"
#include "tests/support/program_exit.h"

namespace gearfray {
namespace {

struct Case {
  const char* where;
  std::vector<std::string> files;
  std::string typed;  // lines end with "\n"; a key is one byte
  std::vector<std::string> commands;
  const char* stop_flag = "0";  // what the fake arena leaves in "message.dat"
};

std::vector<std::string> robots(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("R" + std::to_string(1000 + i) + ".rac");
  return names;
}

TEST(EndOfInput, AtEveryQuestionAndWaitTheProgramLeavesAsOptionSevenDoes) {
  const std::vector<Case> cases = {
      {"main menu", {}, "", {}},
      {"create: robot name", {}, "1\n", {}},
      {"create: key wait for an existing robot", {"TANK.RBC"}, "1\nTANK\n", {}},
      {"edit: picker number", {"TANK.RBC"}, "2\n", {}},
      {"edit: picker asking again", {"TANK.RBC"}, "2\n9\n", {}},
      {"compile: picker number", {"TANK.RBC"}, "3\n", {}},
      {"compile: key wait after the listing", {"TANK.RBC"}, "3\n0\n", {"compile TANK "}},
      {"match set: sub-menu", {}, "4\n", {}},
      {"match set: picker of the add command", {"A.rac"}, "4\na\n", {}},
      {"match set: key wait after the table", {"A.rac", "B.rac"}, "4\na\n0\na\n0\nd\n",
       {"arena A A "}},
      {"tournament: fast question", {}, "5\n", {}},
      {"tournament: robots per game", {}, "5\nn\n", {}},
      {"tournament: rounds", {}, "5\nn\n2\n", {}},
      {"tournament: more robots than the table", robots(201), "5\ny\n3\n1\n", {}},
      {"tournament: uneven count", {"A.rac", "B.rac", "C.rac"}, "5\ny\n2\n1\n", {}},
      {"tournament: key wait after a halt", {"A.rac", "B.rac"}, "5\ny\n2\n3\n", {"fast B A "}, "1"},
      {"tournament: key wait after the last round", {"A.rac", "B.rac"}, "5\ny\n2\n1\n",
       {"fast B A "}},
      {"include file: name", {}, "6\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    ScratchDirectory dir;
    FakeHub fake;
    for (const std::string& file : c.files) dir.put(file);
    fake.commands.on_command = [&](const std::string&) {
      dir.put(kScoreFile, "1 2");
      dir.put(kMessageFile, c.stop_flag);
      return kCommandRan;
    };
    fake.console.type(c.typed);
    const int status = exit_status_of(
        [&] { gearfray_main(fake.console, fake.commands, fake.folder, fake.clock); });
    soundOn = 0;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fake.commands.lines, c.commands);
    EXPECT_EQ(fake.console.screen().row_text(1).substr(0, 30), "Thank you for playing Gearfray");
    EXPECT_TRUE(fake.console.keyboard_empty());
    // Each question or wait was asked once and then the menu's once more:
    // nothing asks again and again at the end of input.
    EXPECT_LT(fake.console.read_positions.size(), 12u);
  }
}

}  // namespace
}  // namespace gearfray
