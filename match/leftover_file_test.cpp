#include "match/leftover_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake_platform.h"

namespace gearfray {
namespace {

using Removals = std::vector<std::string>;

// Every entry of the folder that is "score.dat" in some letter case.
std::vector<std::string> score_files() {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::string name = entry.path().filename().string();
    if (name.size() == 9 && strncasecmp(name.c_str(), "score.dat", 9) == 0) found.push_back(name);
  }
  return found;
}

TEST(LeftoverFile, TheFirstRemovalTakesEveryLetterCaseAndLaterOnesTheExactName) {
  FakePlayFolder folder;
  ScratchDirectory dir;
  dir.put("score.dat", "1 2");
  dir.put("SCORE.DAT", "3 4");
  dir.put("Score.dat", "5 6");
  LeftoverFile scores(folder, "score.dat");
  EXPECT_TRUE(scores.remove());
  EXPECT_TRUE(score_files().empty());
  for (int run = 0; run < 3; ++run) {
    dir.put("score.dat", "7 8");  // the arena's scores
    scores.read(true);
    EXPECT_TRUE(scores.remove());
    EXPECT_TRUE(score_files().empty());
  }
  EXPECT_EQ(folder.removals, (Removals{"any case score.dat", "exact score.dat", "exact score.dat",
                                      "exact score.dat"}));
}

TEST(LeftoverFile, WhatTheRunLeftDecidesTheNextRemoval) {
  struct Case {
    const char* what;
    std::optional<std::string> written;  // the name the run wrote, if any
    std::optional<bool> found;           // what the read found; nullopt: no read
    Removals asked;                      // the removals after the first
  } cases[] = {
      {"the exact name", "score.dat", true, {"exact score.dat"}},
      // The run wrote a twin: only a search of the folder finds it.
      {"another letter case", "SCORE.DAT", true, {"exact score.dat", "any case score.dat"}},
      {"nothing", std::nullopt, false, {"exact score.dat"}},
      // The read failed (a file that could not be opened), the file stands.
      {"an unreadable file", "score.dat", false, {"exact score.dat"}},
      // No run took place since the last removal: nothing can have come.
      {"no run", std::nullopt, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlayFolder folder;
    ScratchDirectory dir;
    LeftoverFile scores(folder, "score.dat");
    ASSERT_TRUE(scores.remove());
    folder.removals.clear();
    if (c.written) dir.put(*c.written, "9 9");
    if (c.found) scores.read(*c.found);
    EXPECT_TRUE(scores.remove());
    EXPECT_TRUE(score_files().empty());
    EXPECT_EQ(folder.removals, c.asked);
  }
}

TEST(LeftoverFile, AFileThatCannotBeRemovedIsSearchedForAgainEveryTime) {
  FakePlayFolder folder;
  ScratchDirectory dir;
  dir.put("SCORE.DAT", "1 2");
  folder.refuse_remove.insert("score.dat");
  LeftoverFile scores(folder, "score.dat");
  EXPECT_FALSE(scores.remove());
  scores.read(true);  // tells nothing of the twins the failure left
  EXPECT_FALSE(scores.remove());
  folder.refuse_remove.clear();
  EXPECT_TRUE(scores.remove());
  EXPECT_TRUE(score_files().empty());
  EXPECT_EQ(folder.removals, (Removals{"any case score.dat", "any case score.dat", "any case score.dat"}));
  {
    SCOPED_TRACE("refused by its exact name after a run");
    dir.put("score.dat", "3 4");
    scores.read(true);
    folder.refuse_remove.insert("score.dat");
    folder.removals.clear();
    EXPECT_FALSE(scores.remove());
    EXPECT_EQ(folder.removals, (Removals{"exact score.dat", "any case score.dat"}));
    EXPECT_EQ(dir.get("score.dat"), "3 4");
  }
}

}  // namespace
}  // namespace gearfray
