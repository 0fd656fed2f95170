/*
 * Tests search_directory's matching and filtering in a scratch directory, and the name rules of
 * fits_8_3.
 */
#include "files/directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/scratch.h"

namespace gearfray {
namespace {

// The directory's order is not fixed, so results are compared sorted.
std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DirectorySearch, MatchesWithoutRegardToCaseAndYieldsNamesAsStored) {
  ScratchDirectory dir;
  for (const char* name : {"ALPHA.RAC", "beta.rac", "Gamma.Rac", "TANK.RBC", "X.RIN", "rac"})
    dir.put(name);
  // In byte order, upper-case letters come first. "rac" has no dot, so "*.rac" passes it by.
  EXPECT_EQ(sorted(search_directory("*.rac")),
            (std::vector<std::string>{"ALPHA.RAC", "Gamma.Rac", "beta.rac"}));
  EXPECT_EQ(search_directory("*.rbc"), std::vector<std::string>{"TANK.RBC"});
}

TEST(DirectorySearch, OnlyOrdinaryVisible83Files) {
  ScratchDirectory dir;
  dir.put("GOOD.RAC");
  dir.put(".HIDDEN.RAC");
  dir.put("TOOLONGNAME.RAC");   // more than 8 characters before the dot
  dir.put("TWO.DOTS.RAC");      // more than one dot
  dir.put("LONGEXT.RACX");      // does not match anyway
  // The folder, the link to it and the dangling link are all dropped. Each is looked up with stat,
  // which follows links and fails for one that points to nothing. Only the link to GOOD.RAC stays.
  mkdir("DIR.RAC", 0755);
  ASSERT_EQ(symlink("GOOD.RAC", "LINK.RAC"), 0);
  ASSERT_EQ(symlink("DIR.RAC", "DIRLINK.RAC"), 0);
  ASSERT_EQ(symlink("NOWHERE", "DANGLE.RAC"), 0);
  EXPECT_EQ(sorted(search_directory("*.rac")), (std::vector<std::string>{"GOOD.RAC", "LINK.RAC"}));
}

TEST(DirectorySearch, EmptyOrUnreadableDirectoryYieldsNothing) {
  ScratchDirectory dir;
  EXPECT_TRUE(search_directory("*.rac").empty());
}

TEST(Fits83, AcceptsOnlyDosNames) {
  struct Case {
    const char* name;
    bool fits;
  } cases[] = {{"A.RAC", true},        {"ABCDEFGH.RAC", true}, {"ABCDEFGHI.RAC", false},
               {"A.RACE", false},      {"A.B.C", false},       {".RAC", false},
               {"NOEXT", true},        {"A.", true},           {"", false}};
  // "A." fits, with an empty extension; ".RAC" has an empty base and fails.
  for (const auto& c : cases) EXPECT_EQ(fits_8_3(c.name), c.fits) << c.name;
}

}  // namespace
}  // namespace gearfray
