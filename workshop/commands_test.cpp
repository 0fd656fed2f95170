/*
 * Drives the workshop commands create, edit, incl, compile and debug with a fake console, command
 * processor and play folder, and checks the command lines handed to the processor, the text
 * written, the screens cleared, the reads made and the files left in a scratch directory. Each
 * test types its answers before the command runs, so a command that reads past them meets the end
 * of input. The fixture's helpers read the scratch directory and the fake console, and
 * fail_every_command makes every run report that its program could not be started.
 */
#include "workshop/commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "files/ordinary_file.h"
#include "platform/fake_hub.h"

using namespace std::string_literals;

namespace gearfray {
namespace {

using Lines = std::vector<std::string>;

// The tests put robot files into dir with put, and the commands under test find them through
// fake.folder.
class CommandsTest : public ::testing::Test {
 protected:
  // The names of the files in the scratch directory, sorted.
  Lines files() const {
    Lines names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    // directory_iterator yields entries in no set order, so the names are sorted to compare them
    // with a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }
  // The text written since the last clear of the screen.
  std::string output_since(std::size_t from) { return fake.console.output().substr(from); }
  // The screen's rows down to the last one that holds text.
  std::string screen() {
    // Trailing empty rows are dropped one newline at a time, down to the row of the last text:
    // "old listing\n\n\n" becomes "old listing\n".
    std::string dump = fake.console.screen().dump();
    while (dump.size() >= 2 && dump.ends_with("\n\n")) dump.pop_back();
    return dump;
  }
  void fail_every_command() {
    // The line is still recorded in fake.commands.lines, as CreateWhenTheEditorCannotBeStarted
    // expects, but the command is told that the program never started.
    fake.commands.on_command = [](const std::string&) { return kCommandNotStarted; };
  }

  ScratchDirectory dir;
  FakeHub fake;
};

// --- create ---

TEST_F(CommandsTest, CreateStartsTheEditorOnTheTypedNameAndWritesNoFile) {
  fake.console.type_line("tank");
  create(fake.console, fake.commands, fake.folder);
  EXPECT_EQ(fake.commands.lines, Lines{"edit tank.RBC"});
  EXPECT_EQ(fake.console.output(), "Enter a name for your new robot: ");
  EXPECT_EQ(fake.console.cleared_screens().size(), 1u);
  // Column 34 of row 1 is one past the 33-character prompt "Enter a name for your new robot: ".
  EXPECT_EQ(fake.console.read_positions, (std::vector<std::pair<int, int>>{{34, 1}}));
  // create leaves making the file to the editor, so the folder stays empty.
  EXPECT_TRUE(files().empty());
}

// Names longer than kRobotNameMax are cut before the extension is added: "ninechars" keeps
// "ninechar". An empty name still gives ".RBC". A name holding ';', a quote or "$(" goes inside
// single quotes, and a quote of its own becomes '\''.
TEST_F(CommandsTest, CreateTypedNames) {
  struct Case {
    const char* typed;
    const char* command;
  } cases[] = {
      {"", "edit .RBC"},
      {"small", "edit small.RBC"},
      {"EIGHTCHR", "edit EIGHTCHR.RBC"},
      {"ninechars", "edit ninechar.RBC"},    // cut to the 8 a robot name holds
      {"a; rm x", "edit 'a; rm x.RBC'"},     // quoted: runs nothing else
      {"it's", "edit 'it'\\''s.RBC'"},
      {"$(id)", "edit '$(id).RBC'"},
  };
  for (const Case& c : cases) {
    // Each case checks only its own command line, so the lines of earlier cases are cleared first.
    fake.commands.lines.clear();
    fake.console.type_line(c.typed);
    create(fake.console, fake.commands, fake.folder);
    EXPECT_EQ(fake.commands.lines, Lines{c.command}) << c.typed;
  }
}

TEST_F(CommandsTest, CreateOfAnExistingRobotWhateverItsCaseWarnsAndStartsNothing) {
  dir.put("Tank.rbc", "source");
  fake.console.type_line("TANK");
  // The "k" answers the key wait that follows the warning, and keyboard_empty then shows that it
  // was read.
  fake.console.type("k");
  create(fake.console, fake.commands, fake.folder);
  EXPECT_TRUE(fake.commands.lines.empty());
  EXPECT_EQ(fake.console.output(),
            "Enter a name for your new robot: That robot already exists.\n"
            "Use 'edit' robot to alter existing robots\n\n\nPress a key to continue.\n");
  EXPECT_EQ(fake.console.read_positions.size(), 2u);  // the name, then the key
  EXPECT_TRUE(fake.console.keyboard_empty());
  // The existing source keeps its contents, and no file of another case is added beside it.
  EXPECT_EQ(dir.get("Tank.rbc"), "source");
  EXPECT_EQ(files(), Lines{"Tank.rbc"});
}

TEST_F(CommandsTest, CreateWhenTheEditorCannotBeStarted) {
  fail_every_command();
  fake.console.type_line("tank");
  create(fake.console, fake.commands, fake.folder);
  EXPECT_EQ(fake.commands.lines, Lines{"edit tank.RBC"});
  EXPECT_EQ(fake.console.output(),
            "Enter a name for your new robot: Could not run file edit.com\n");
  EXPECT_EQ(fake.console.read_positions.size(), 1u);  // no wait for a key
}

// Nothing is typed, so both name reads meet the end of input: each prompt is written, and no
// editor is run.
TEST_F(CommandsTest, EndOfInputAtTheTypedNameRunsNothing) {
  create(fake.console, fake.commands, fake.folder);
  incl(fake.console, fake.commands, fake.folder);
  EXPECT_TRUE(fake.commands.lines.empty());
  EXPECT_EQ(fake.console.output(),
            "Enter a name for your new robot: Enter name for the include file: ");
}

// TANK.RBC exists and nothing follows the name, so the warning's key wait meets the end of input
// and create still returns.
TEST_F(CommandsTest, EndOfInputAtTheKeyWaitOfCreateReturns) {
  dir.put("TANK.RBC");
  fake.console.type_line("TANK");
  create(fake.console, fake.commands, fake.folder);
  EXPECT_TRUE(fake.commands.lines.empty());
  EXPECT_EQ(fake.console.read_positions.size(), 2u);
}

// --- incl ---

TEST_F(CommandsTest, InclOpensNewAndExistingIncludeFilesWithoutAMessage) {
  // "lib" is handed on as the stored "LIB.RIN" with no warning, unlike create. "new" and the empty
  // answer name files that do not exist.
  dir.put("LIB.RIN", "include");
  fake.console.type_line("lib");
  fake.console.type_line("new");
  fake.console.type_line("");
  incl(fake.console, fake.commands, fake.folder);
  incl(fake.console, fake.commands, fake.folder);
  incl(fake.console, fake.commands, fake.folder);
  EXPECT_EQ(fake.commands.lines, (Lines{"edit LIB.RIN", "edit new.RIN", "edit .RIN"}));
  EXPECT_EQ(fake.console.output(),
            "Enter name for the include file: Enter name for the include file: "
            "Enter name for the include file: ");
  // One clear per incl, made before its question.
  EXPECT_EQ(fake.console.cleared_screens().size(), 3u);
  EXPECT_EQ(files(), Lines{"LIB.RIN"});
}

TEST_F(CommandsTest, InclWhenTheEditorCannotBeStarted) {
  fail_every_command();
  fake.console.type_line("lib; ls");
  incl(fake.console, fake.commands, fake.folder);
  EXPECT_EQ(fake.commands.lines, Lines{"edit 'lib; ls.RIN'"});
  EXPECT_EQ(fake.console.output(),
            "Enter name for the include file: Could not run file edit.com\n");
}

// --- edit ---

TEST_F(CommandsTest, EditOpensThePickedSourceAsItIsStored) {
  // TANK.RAC is no source and is not listed, so answers 0 to 3 cover the four .rbc files.
  for (const char* name : {"ABCDEFGH.RBC", "tank.rbc", "Scout.Rbc", "MY BOT.rbc", "TANK.RAC"})
    dir.put(name);
  // Sorted: "ABCDEFGH", "MY BOT", "Scout", "tank".
  struct Case {
    const char* answer;
    const char* command;
  } cases[] = {
      {"0", "edit ABCDEFGH.RBC"},  // 8 characters: no blank at the end
      {"1", "edit 'MY BOT.rbc'"},
      {"2", "edit Scout.Rbc"},
      {"3", "edit tank.rbc"},      // not a new, empty tank.RBC
  };
  for (const Case& c : cases) {
    fake.commands.lines.clear();
    fake.console.type_line(c.answer);
    edit(fake.console, fake.commands, fake.folder);
    EXPECT_EQ(fake.commands.lines, Lines{c.command}) << c.answer;
  }
  // The picker's list stays on the screen: edit clears nothing itself.
  EXPECT_EQ(fake.console.cleared_screens().size(), std::size(cases));
  // One read per call, the picker's answer: edit itself reads nothing more.
  EXPECT_EQ(fake.console.read_positions.size(), std::size(cases));
}

// Names that differ only in case are separate entries, and each answer opens the file of exactly
// the picked case.
TEST_F(CommandsTest, EditChoosesTheSourceOfThePickedLetterCase) {
  for (const char* name : {"BOT.RBC", "bot.rbc", "TANK.RBC", "tank.rbc"}) dir.put(name);
  // Sorted: "BOT", "TANK", "bot", "tank".
  for (const char* answer : {"0", "1", "2", "3"}) {
    fake.console.type_line(answer);
    edit(fake.console, fake.commands, fake.folder);
  }
  EXPECT_EQ(fake.commands.lines,
            (Lines{"edit BOT.RBC", "edit TANK.RBC", "edit bot.rbc", "edit tank.rbc"}));
}

TEST_F(CommandsTest, EditWhenTheEditorCannotBeStarted) {
  dir.put("TANK.RBC");
  fail_every_command();
  fake.console.type_line("0");
  edit(fake.console, fake.commands, fake.folder);
  // Only the text after the picker's last ": " is compared, which is the message edit prints when
  // the editor does not start.
  EXPECT_EQ(output_since(fake.console.output().rfind(": ") + 2), "Could not run file edit.com\n");
}

// --- compile ---

TEST_F(CommandsTest, CompileRunsTheCompilerAndShowsItsListing) {
  dir.put("TANK.RBC");
  // The command writes ERROR.TXT and some screen text. compile then shows the listing below that
  // text on the screen it cleared.
  fake.commands.on_command = [this](const std::string&) {
    dir.put("ERROR.TXT", "Compiling TANK\n0 errors\n");
    fake.console.write("compiler output\n");
    return kCommandRan;
  };
  fake.console.type_line("0");
  fake.console.type("k");
  compile(fake.console, fake.commands, fake.folder);
  // The picked "TANK " keeps its blank at the end of the command line.
  EXPECT_EQ(fake.commands.lines, Lines{"compile TANK "});
  ASSERT_EQ(fake.console.cleared_screens().size(), 2u);  // the picker, then compile
  EXPECT_EQ(screen(), "compiler output\nCompiling TANK\n0 errors\n");
  EXPECT_EQ(fake.console.read_positions.size(), 2u);
  // Row 5 is below "compiler output", the two listing lines and the empty line that compile prints
  // after the listing.
  EXPECT_EQ(fake.console.read_positions.back(), std::make_pair(1, 5));  // no prompt
  EXPECT_TRUE(fake.console.keyboard_empty());
  EXPECT_EQ(dir.get("ERROR.TXT"), "Compiling TANK\n0 errors\n");
}

std::string many_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + ": no such word\n";
  return text;
}

TEST_F(CommandsTest, CompileListings) {
  // 600 bytes span three 255-character pieces, yet the line must show unbroken.
  const std::string long_line = std::string(300, 'x') + std::string(300, 'y');
  struct Case {
    const char* name;  // the listing's file name; empty for none
    std::string contents;
    std::string shown;
  } cases[] = {
      {"", "", "Error running compiler\n"},
      {"ERROR.TXT", "", "\n"},
      {"error.txt", "line 3: missing ;\n", "line 3: missing ;\n\n"},
      {"ERROR.TXT", long_line + "\nlast", long_line + "\nlast\n"},
      // Bytes that would move the cursor or reprogram the terminal show as
      // '?'; DOS line ends and well-formed UTF-8 stay readable.
      {"ERROR.TXT", "a\r\nb\x1b[31mc\x07\n\xc3\xa9t\xc3\xa9\n\xc2\x9b\xff\xc3(\x00z\n"s,
       "a\nb?[31mc?\n\xc3\xa9t\xc3\xa9\n???" "?(?z\n\n"},
      // A character and a "\r\n" that the 255-byte pieces split.
      {"ERROR.TXT", std::string(254, 'x') + "\xc3\xa9" + std::string(253, 'y') + "\r\nz",
       std::string(254, 'x') + "\xc3\xa9" + std::string(253, 'y') + "\nz\n"},
      // A long listing is shown whole, and so is a binary file of the
      // largest size read, without a line end; past that size a listing
      // (a link to an endless device, say) is read no further.
      {"ERROR.TXT", many_lines(20000), many_lines(20000) + "\n"},
      {"ERROR.TXT", std::string(files::kMaxTextRead, '\x01'), std::string(files::kMaxTextRead, '?') + "\n"},
      {"ERROR.TXT", std::string(files::kMaxTextRead, 'x') + "beyond", std::string(files::kMaxTextRead, 'x') + "\n"},
  };
  dir.put("TANK.RBC");
  for (const Case& c : cases) {
    // Both spellings are removed, so a case without a listing does not see the file of the case
    // before it.
    std::filesystem::remove(dir.path() + "/ERROR.TXT");
    std::filesystem::remove(dir.path() + "/error.txt");
    // An empty name, whose first character is the terminator, puts no file.
    if (*c.name) dir.put(c.name, c.contents);
    fake.console.type_line("0");
    // Output written before this compile is left out of the comparison.
    std::size_t from = fake.console.output().size();
    compile(fake.console, fake.commands, fake.folder);
    std::string written = output_since(from);
    const std::string prompt = "desired robot: ";
    // The text after this compile's prompt is the listing or the error message.
    const std::string shown = written.substr(written.rfind(prompt) + prompt.size());
    // A failed comparison of megabytes of lines is told by its sizes: the
    // line-by-line difference would take more memory than the machine has.
    if (c.shown.size() < 10000) {
      EXPECT_EQ(shown, c.shown) << c.name << c.contents.size();
    } else {
      EXPECT_TRUE(shown == c.shown) << c.name << " " << c.contents.size() << " bytes, "
                                    << shown.size() << " shown, " << c.shown.size() << " expected";
    }
  }
}

TEST_F(CommandsTest, ALongListingScrollsToItsEnd) {
  dir.put("TANK.RBC");
  dir.put("ERROR.TXT", many_lines(40));
  fake.console.type_line("0");
  compile(fake.console, fake.commands, fake.folder);
  // The last 25 rows: lines 18 to 40, the empty line after the listing and
  // the row of the cursor.
  EXPECT_EQ(fake.console.screen().dump(), many_lines(40).substr(many_lines(17).size()) + "\n\n");
}

// The command fails, yet the old ERROR.TXT is shown, because compile looks only for the listing
// file and not at the run's result.
TEST_F(CommandsTest, CompileShowsTheListingWhateverTheCompilersResult) {
  dir.put("TANK.RBC");
  dir.put("ERROR.TXT", "old listing\n");
  fail_every_command();
  fake.console.type_line("0");
  compile(fake.console, fake.commands, fake.folder);
  EXPECT_EQ(screen(), "old listing\n");
}

// Byte order puts "a;b" (';' is 0x3B) before "abort", so answer 0 is quoted and answer 1 is not.
// The picked "abort " carries its blank, so it does not give up.
TEST_F(CommandsTest, CompileQuotesARobotNameThatIsNoPlainWord) {
  dir.put("a;b.rbc");
  dir.put("abort.rbc");
  fake.console.type_line("0");
  fake.console.type("k");
  fake.console.type_line("1");
  fake.console.type("k");
  compile(fake.console, fake.commands, fake.folder);
  compile(fake.console, fake.commands, fake.folder);
  EXPECT_EQ(fake.commands.lines, (Lines{"compile 'a;b' ", "compile abort "}));
}

// --- debug ---

TEST_F(CommandsTest, DebugRunsTheDebuggerThenClearsTheScreen) {
  // Only ALPHA.RAC is a compiled robot, so it is entry 0.
  dir.put("ALPHA.RAC");
  dir.put("ALPHA.RBC");
  fake.commands.on_command = [this](const std::string&) {
    fake.console.write("debugger screen\n");
    return kCommandRan;
  };
  fake.console.type_line("0");
  fake.console.type("k");
  debug(fake.console, fake.commands, fake.folder);
  EXPECT_EQ(fake.commands.lines, Lines{"debug ALPHA "});
  // There are three clears: the picker's, the one before the run and the one after it, and the
  // third took away the debugger's screen.
  ASSERT_EQ(fake.console.cleared_screens().size(), 3u);
  EXPECT_EQ(fake.console.cleared_screens()[2].substr(0, 17), "debugger screen\n\n");
  EXPECT_EQ(screen(), "Hit a key to continue.\n");
  // Row 2 is below "Hit a key to continue." on the freshly cleared screen.
  EXPECT_EQ(fake.console.read_positions.back(), std::make_pair(1, 2));
  EXPECT_TRUE(fake.console.keyboard_empty());
}

// A failed start gets no second clear: the error and the key prompt share the screen that was
// cleared before the run.
TEST_F(CommandsTest, DebugWhenTheDebuggerCannotBeStarted) {
  dir.put("ALPHA.RAC");
  fail_every_command();
  fake.console.type_line("0");
  debug(fake.console, fake.commands, fake.folder);  // the key wait ends with the input
  EXPECT_EQ(fake.console.cleared_screens().size(), 2u);
  EXPECT_EQ(screen(), "Error running debugger\nHit a key to continue.\n");
  EXPECT_EQ(fake.console.read_positions.size(), 2u);
}

// An answer of -1 makes each command return right after the picker.
TEST_F(CommandsTest, GivingUpInThePickerClearsRunsAndWaitsForNothing) {
  dir.put("TANK.RBC");
  dir.put("TANK.RAC");
  for (auto command : {edit, compile, debug}) {
    fake.console.type_line("-1");
    command(fake.console, fake.commands, fake.folder);
  }
  EXPECT_TRUE(fake.commands.lines.empty());
  EXPECT_EQ(fake.console.cleared_screens().size(), 3u);  // the picker's own, each
  EXPECT_EQ(fake.console.read_positions.size(), 3u);     // the picker's answers only
  std::string last = fake.console.output().substr(fake.console.output().rfind("robot: "));
  // The output ends with the picker's prompt, so nothing is written after the answer.
  EXPECT_EQ(last, "robot: ");
}

}  // namespace
}  // namespace gearfray
