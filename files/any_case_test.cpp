/*
 * Tests find_any_case on entries made where it looks: which twin wins among matching spellings,
 * which kinds of entry count, and which names are refused outright.
 */
#include "files/any_case.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "files/test_folder.h"

namespace gearfray::files {
namespace {

TEST(FindAnyCase, TheClosestSpellingWinsThenByteOrder) {
  TestFolder folder;
  for (const char* name : {"TANK.RBC", "tank.rbc", "Tank.Rbc", "BOT.RAC", "bot.RAC", "x.RIN", "aB", "Ab"})
    folder.put(name);
  struct Case {
    const char* wanted;
    const char* found;
  } cases[] = {
      {"TANK.RBC", "TANK.RBC"},  // stored so
      {"tank.RBC", "tank.rbc"},  // the base name counts first: not TANK.RBC
      {"TANK.rbc", "TANK.RBC"},
      {"Tank.rbc", "Tank.Rbc"},
      {"tANK.rbc", "TANK.RBC"},  // 3 base letters as TANK.RBC, though 5 in all as tank.rbc
      {"ab", "Ab"},              // Ab and aB agree in one letter each: byte order
      {"AB", "Ab"},
      {"bot.rac", "bot.RAC"},
      {"BOT.rac", "BOT.RAC"},
      {"X.rin", "x.RIN"},
  };
  // For "tANK.rbc", TANK.RBC agrees in 3 base characters and 4 in all, tank.rbc in 1 and 5. The
  // base score is compared first, so TANK.RBC wins. For "ab", Ab and aB tie, and "Ab" sorts first
  // since 'A' is below 'a'.
  for (const Case& c : cases) EXPECT_EQ(find_any_case(c.wanted), c.found) << c.wanted;
}

TEST(FindAnyCase, FoldersDoNotCountButLinksToFilesAndToNothingDo) {
  TestFolder folder;
  // A folder with the exact name fails the first check, so the scan goes on and finds tank.rbc.
  std::filesystem::create_directory("TANK.RBC");
  folder.put("tank.rbc");
  std::filesystem::create_directory("ONLY.RBC");
  ASSERT_EQ(symlink("tank.rbc", "LINK.RBC"), 0);
  ASSERT_EQ(symlink("nowhere", "gone.dat"), 0);
  // A dangling link counts because lstat still finds it. A link to a folder does not, because stat
  // follows it to the folder.
  ASSERT_EQ(symlink("ONLY.RBC", "dir.lnk"), 0);
  EXPECT_EQ(find_any_case("TANK.RBC"), "tank.rbc");
  EXPECT_EQ(find_any_case("only.rbc"), std::nullopt);
  EXPECT_EQ(find_any_case("link.rbc"), "LINK.RBC");
  EXPECT_EQ(find_any_case("GONE.DAT"), "gone.dat");
  EXPECT_EQ(find_any_case("DIR.LNK"), std::nullopt);
}

TEST(FindAnyCase, NamesThatNameNoFileOfThisFolder) {
  TestFolder folder;
  folder.put("a");
  std::filesystem::create_directory("sub");
  folder.put("sub/B.RBC");
  const std::vector<std::string> names = {"",    "sub/B.RBC", "sub/b.rbc",
                                          "./a", std::string("a\0b", 3), "missing"};
  for (const std::string& name : names)
    EXPECT_EQ(find_any_case(name), std::nullopt) << name;
}

}  // namespace
}  // namespace gearfray::files
