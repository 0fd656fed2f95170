// What `compile NAME` does over the current folder: the robot and
// ERROR.TXT it writes, the names it takes, the includes it reads, and the
// program around it.
#include "programs/compile/compile_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "lang/test_support.h"

namespace gearfray::robots {
namespace {

namespace fs = std::filesystem;

using testing::file_text;

// The source is lower case and the name given upper case: the compiled robot takes the name as
// given ("TANK.rac"), the listing names the source as found ("tank.rbc"), include "Moves" finds
// MOVES.RIN, and the program's file list holds the source and then the include.
TEST(CompileCommand, WritesTheRobotAndASuccessLine) {
  testing::TemporaryDirectory dir;
  dir.put("tank.rbc", "include \"Moves\";\nfunc main() { go(); }\n");
  dir.put("MOVES.RIN", "func go() { drive(90, 50); }\n");
  EXPECT_EQ(compile_command("TANK"), kCompiled);
  const auto rac = dir.get("TANK.rac");
  ASSERT_TRUE(rac);
  const LoadResult loaded = load_rac(std::vector<std::uint8_t>(rac->begin(), rac->end()));
  ASSERT_TRUE(loaded) << loaded.error;
  EXPECT_EQ(loaded.program->files, (std::vector<std::string>{"tank.rbc", "MOVES.RIN"}));
  const auto listing = dir.get("ERROR.TXT");
  ASSERT_TRUE(listing);
  // rfind at position 0 checks that the listing begins with this line.
  EXPECT_EQ(listing->rfind("tank.rbc compiled without errors: ", 0), 0u) << *listing;
  // The byte count in the listing must equal the size of the file actually written.
  EXPECT_NE(listing->find("TANK.rac written (" + std::to_string(rac->size()) + " bytes)"),
            std::string::npos)
      << *listing;
}

TEST(CompileCommand, ErrorsLeaveNoRobotAndAListing) {
  testing::TemporaryDirectory dir;
  dir.put("BAD.RBC", "func main() {\n  oops;\n}\n");
  EXPECT_EQ(compile_command("BAD"), kCompileErrors);
  EXPECT_FALSE(dir.exists("BAD.rac"));
  dir.put("BAD.rac", "an older robot");
  EXPECT_EQ(compile_command("BAD"), kCompileErrors);
  EXPECT_EQ(dir.get("BAD.rac"), "an older robot");
  const auto listing = dir.get("ERROR.TXT");
  ASSERT_TRUE(listing);
  EXPECT_NE(listing->find("BAD.RBC line 2 column 3: "), std::string::npos) << *listing;
  EXPECT_NE(listing->find("1 error; BAD.rac was not written."), std::string::npos);
}

// An existing ZIP.RAC is rewritten under its own spelling, so no second file Zip.rac appears; the
// new contents begin with the compiled robot's "GRAC" mark.
TEST(CompileCommand, ReplacesACompiledRobotOfAnotherLetterCase) {
  testing::TemporaryDirectory dir;
  dir.put("Zip.RBC", "func main() { }\n");
  dir.put("ZIP.RAC", "old");
  EXPECT_EQ(compile_command("Zip"), kCompiled);
  EXPECT_FALSE(dir.exists("Zip.rac"));
  const auto rac = dir.get("ZIP.RAC");
  ASSERT_TRUE(rac);
  EXPECT_EQ(rac->substr(0, 4), "GRAC");
}

// A missing source still writes a one-line ERROR.TXT; an empty name and a name with "/" are usage
// errors, and the listing then holds the usage line.
TEST(CompileCommand, AMissingSourceOrNameIsReported) {
  testing::TemporaryDirectory dir;
  EXPECT_EQ(compile_command("GHOST"), kCompileErrors);
  EXPECT_EQ(dir.get("ERROR.TXT"), "Cannot find the robot source GHOST.RBC in this folder.\n");
  EXPECT_EQ(compile_command(""), kCompileUsage);
  EXPECT_EQ(compile_command("../GHOST"), kCompileUsage);
  EXPECT_EQ(dir.get("ERROR.TXT"), "Give the name of a robot in this folder, like: compile TANK\n");
}

TEST(CompileCommand, TakesTheNameWithATrailingBlankOrExtension) {
  testing::TemporaryDirectory dir;
  dir.put("ALPHA.RBC", "func main() { }\n");
  // The trailing blank and the lower-case ".rbc" are dropped, so both calls compile the same
  // ALPHA.RBC into ALPHA.rac.
  EXPECT_EQ(compile_command("ALPHA "), kCompiled);
  EXPECT_EQ(compile_command("ALPHA.rbc"), kCompiled);
  EXPECT_TRUE(dir.exists("ALPHA.rac"));
}

TEST(CompileCommand, IncludesComeOnlyFromThisFolder) {
  testing::TemporaryDirectory dir;
  std::filesystem::create_directory("sub");
  dir.put("sub/X.RIN", "const X = 1;\n");
  dir.put("R.RBC", "include \"X.RIN\";\nfunc main() { var v = X; }\n");
  // X.RIN exists only in sub, so the include is not found in this folder.
  EXPECT_EQ(compile_command("R"), kCompileErrors);
  EXPECT_NE(dir.get("ERROR.TXT")->find("cannot find the include file X.RIN"), std::string::npos);
}

TEST(CompileCommand, AnIncludeThatLinksOutOfTheFolderIsRefusedLikeAPathOutOfIt) {
  testing::TemporaryDirectory dir;
  std::filesystem::create_directory("elsewhere");
  dir.put("elsewhere/SECRET.RIN", "const X = 1;\n");
  dir.put("HERE.RIN", "const Y = 2;\n");
  std::filesystem::create_symlink(std::filesystem::absolute("elsewhere/SECRET.RIN"), "OUT.RIN");
  std::filesystem::create_symlink("elsewhere/SECRET.RIN", "REL.RIN");
  std::filesystem::create_symlink("HERE.RIN", "SAME.RIN");
  const std::string refused = "an include file must be a file in this folder";
  // The include is refused whether it is an absolute link out, a relative link out reached through
  // a lower-case spelling, or a path into another folder.
  for (const char* include : {"OUT.RIN", "rel.rin", "elsewhere/SECRET.RIN"}) {
    dir.put("R.RBC", "include \"" + std::string(include) + "\";\nfunc main() { }\n");
    EXPECT_EQ(compile_command("R"), kCompileErrors) << include;
    EXPECT_NE(dir.get("ERROR.TXT")->find(refused), std::string::npos) << *dir.get("ERROR.TXT");
  }
  // A link to a file of this folder is a file of this folder.
  dir.put("R.RBC", "include \"SAME.RIN\";\nfunc main() { var v = Y; }\n");
  // SAME.RIN links to a file of this folder, so its constant Y is declared and the robot compiles.
  EXPECT_EQ(compile_command("R"), kCompiled) << *dir.get("ERROR.TXT");
}

TEST(CompileCommand, NothingIsWrittenThroughALink) {
  testing::TemporaryDirectory dir;
  dir.put("T.RBC", "func main() { }\n");
  dir.put("victim", "precious\n");
  // With the temporary file a link, the robot is not written and the status is kCompileFailure.
  std::filesystem::create_symlink("victim", "T.rac.new");  // the robot's temporary file
  EXPECT_EQ(compile_command("T"), kCompileFailure);
  EXPECT_NE(dir.get("ERROR.TXT")->find("Cannot write T.rac"), std::string::npos);
  std::filesystem::remove("T.rac.new");
  std::filesystem::remove("ERROR.TXT");
  // With ERROR.TXT a link, the file it points to keeps its contents and the link is left in place.
  std::filesystem::create_symlink("victim", "ERROR.TXT");
  EXPECT_EQ(compile_command("T"), kCompileFailure);
  EXPECT_EQ(dir.get("victim"), "precious\n");
  EXPECT_TRUE(std::filesystem::is_symlink("ERROR.TXT"));
}

// Twins that differ in letter case: the closest spelling is the file, as
// the hub finds it when it hands the same name to the editor.
TEST(CompileCommand, OfCaseTwinsTheClosestSpellingIsCompiled) {
  testing::TemporaryDirectory dir;
  dir.put("TANK.RBC", "func main() { }\n");
  dir.put("tank.rbc", "func main() {\n");
  // Two sources differ only in letter case: "tank" picks the broken tank.rbc, whose listing begins
  // with its errors, while "TANK" picks the one that compiles.
  EXPECT_EQ(compile_command("tank"), kCompileErrors);
  EXPECT_EQ(dir.get("ERROR.TXT")->rfind("tank.rbc line ", 0), 0u) << *dir.get("ERROR.TXT");
  EXPECT_EQ(compile_command("TANK"), kCompiled);
}

TEST(CompileProgram, TakesOddNamesAsOneArgumentAndReportsByExitStatus) {
  testing::TemporaryDirectory dir;
  dir.put("my robot.RBC", "func main() { drive(0, 10); }\n");
  dir.put("BROKEN.RBC", "func main() {\n");
  const std::string program = GEARFRAY_COMPILE_PROGRAM;
  // The program path and the name are quoted for the shell, so "my robot" reaches it as one
  // argument; the exit status carries success or failure.
  EXPECT_EQ(std::system(("'" + program + "' 'my robot' >/dev/null 2>&1").c_str()), 0);
  EXPECT_TRUE(dir.exists("my robot.rac"));
  EXPECT_NE(std::system(("'" + program + "' BROKEN >/dev/null 2>&1").c_str()), 0);
  EXPECT_NE(dir.get("ERROR.TXT")->find("1 error; BROKEN.rac was not written."), std::string::npos);
  // Without a name the program exits with a nonzero status.
  EXPECT_NE(std::system(("'" + program + "' >/dev/null 2>&1").c_str()), 0);
}

// Every sample robot, copied into a folder, is built there by the compile
// command as a player's robot would be.
TEST(Samples, TheCompileProgramBuildsThemFromAFolder) {
  testing::TemporaryDirectory dir;
  // Every sample is copied before any is compiled, so each robot's include files are already
  // present.
  for (const auto& entry : fs::directory_iterator(GEARFRAY_ROBOT_SAMPLES))
    dir.put(entry.path().filename().string(), file_text(entry.path()));
  for (const auto& entry : fs::directory_iterator(GEARFRAY_ROBOT_SAMPLES)) {
    const fs::path& path = entry.path();
    // Only sources with the exact extension ".RBC" are compiled; the other files are there to be
    // included.
    if (path.extension() != ".RBC") continue;
    EXPECT_EQ(compile_command(path.stem().string()), kCompiled)
        << path << "\n" << dir.get(kListingFile).value_or("");
    EXPECT_TRUE(dir.exists(path.stem().string() + ".rac"));
  }
}

}  // namespace
}  // namespace gearfray::robots
