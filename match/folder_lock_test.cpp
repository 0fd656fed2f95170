// A match set and a tournament hold the play folder's lock while they play,
// and neither plays where another hub holds it.
#include "match/folder_lock.h"

#include <gtest/gtest.h>

#include <vector>

#include "match/arena_run.h"
#include "match/match_set.h"
#include "match/tournament.h"
#include "platform/fake_hub.h"
#include "sound/fake_sound.h"
#include "match/commands.h"
#include "workshop/commands.h"

namespace gearfray {
namespace {

struct Play {
  const char* what;
  std::vector<const char*> answers;  // up to the start of play
  void (*start)(FakeHub&);
};

const Play kPlays[] = {
    {"match set",
     {"a", "0", "a", "1", "n 2", "f", "d"},
     [](FakeHub& fake) { set(fake.console, fake.commands, fake.folder, fake.clock); }},
    {"tournament",
     {"2", "2"},
     [](FakeHub& fake) { tournament(fake.console, fake.commands, fake.folder, fake.clock, 1); }},
};

class PlayFolderLockTest : public ::testing::TestWithParam<Play> {
 protected:
  PlayFolderLockTest() {
    dir.put("ALPHA.rac");
    dir.put("BETA.rac");
    dir.put("report.dat", "an earlier tournament\n");
    fake.commands.on_command = [this](const std::string&) {
      locked_at_runs.push_back(fake.folder.folder_locked);
      dir.put(kScoreFile, "1 2\n");
      dir.put(kMessageFile, "0\n");
      return kCommandRan;
    };
  }

  ScratchDirectory dir;
  FakeHub fake;
  std::vector<bool> locked_at_runs;
};

TEST_P(PlayFolderLockTest, HeldWhilePlayingAndLetGoAfter) {
  for (const char* answer : GetParam().answers) fake.console.type_line(answer);
  GetParam().start(fake);
  EXPECT_EQ(locked_at_runs, std::vector<bool>(2, true));
  EXPECT_FALSE(fake.folder.folder_locked);
  EXPECT_EQ(fake.sound->beeps(), 0);
}

// Another hub playing and a lock that cannot be had at all alike: a
// message, a beep, a key, and nothing played or written.
TEST_P(PlayFolderLockTest, WhereNoLockIsHadNothingIsPlayedOrWritten) {
  const struct {
    bool FakePlayFolder::*flag;
    std::string first_line;
  } refusals[] = {
      {&FakePlayFolder::folder_busy, "A game is already running in this folder."},
      {&FakePlayFolder::folder_unlockable,
       "This folder cannot be locked: .gearfray.lock is not an ordinary file"},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.first_line);
    FakeHub fresh;
    fresh.commands.on_command = fake.commands.on_command;
    fresh.folder.*refusal.flag = true;
    for (const char* answer : GetParam().answers) fresh.console.type_line(answer);
    fresh.console.type("k");
    GetParam().start(fresh);
    EXPECT_TRUE(fresh.commands.lines.empty());
    EXPECT_EQ(fresh.console.screen().text_at(1, 1, static_cast<int>(refusal.first_line.size())),
              refusal.first_line);
    EXPECT_EQ(fresh.sound->beeps(), 1);
    EXPECT_TRUE(fresh.console.keyboard_empty());  // the key that ends the message
    EXPECT_FALSE(fresh.folder.folder_locked);
    EXPECT_EQ(dir.get("report.dat"), "an earlier tournament\n");
    EXPECT_EQ(dir.get(kMessageFile), std::nullopt);
  }
}

INSTANTIATE_TEST_SUITE_P(Both, PlayFolderLockTest, ::testing::ValuesIn(kPlays),
                         [](const auto& info) { return info.index == 0 ? "MatchSet" : "Tournament"; });

}  // namespace
}  // namespace gearfray
