/*
 * Tests the robot-language compiler by feeding source text to compile_text and checking the
 * program it yields or the exact wording of its error and success listings. A parameterized suite
 * runs each bad source in kErrors and compares the start of the listing with the expected first
 * entry. The other tests cover several topics: error counting, the error limit, the size limit,
 * long lines cut around the caret, CRLF input, letter case, and robustness on garbage and random
 * edits. Include tests supply files through memory_includes loaders, or through a lambda that
 * fails if it is ever asked for a file.
 */
#include "lang/compiler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "machine/recording_world.h"
#include "lang/test_support.h"

namespace gearfray::robots {
namespace {

using testing::compile_text;
using testing::memory_includes;

// One bad source and the text its listing must begin with; `name` becomes the test's name, so each
// must be unique and usable as a gtest name.
struct ErrorCase {
  const char* name;
  const char* source;
  // Compared only as a prefix, so an entry may hold just the header line, or only part of it as
  // DeepNesting does, which accepts any column.
  const char* entry;  // the first entry of ERROR.TXT: place and message, line, caret
};

class CompileErrors : public ::testing::TestWithParam<ErrorCase> {};

// A failed compile must give no program and at least one error; the ASSERT stops the test before
// an empty error list reaches the listing.
TEST_P(CompileErrors, AreListedWithPlaceLineAndCaret) {
  const CompileResult result = compile_text(GetParam().source);
  EXPECT_FALSE(result.program);
  ASSERT_FALSE(result.errors.empty());
  const std::string listing = error_listing(result, "TEST.rac");
  // substr clips the listing to the expected length, so a shorter listing fails the comparison;
  // the whole listing is printed on failure.
  EXPECT_EQ(listing.substr(0, std::string(GetParam().entry).size()), GetParam().entry) << listing;
}

// The caret line adds two spaces before the source text. For example, in MissingSemicolon column
// 12 leaves 11 source characters before the caret, so the caret has 13 spaces before it.
// AssignmentToUnknown shows its tab as one column and one space. DuplicateVariable shows names
// match regardless of case, and the message keeps the first spelling. UnclosedBlock points at the
// opening brace. UndeclaredVariable and AVariableHidesTheBuiltinOfItsName show which of a built-in
// and a variable of the same name wins.
const ErrorCase kErrors[] = {
    {"MissingSemicolon", "func main() {\n  var x = 3\n  x = 4;\n}",
     "TEST.RBC line 2 column 12: missing ';' at the end of the variable declaration\n"
     "    var x = 3\n"
     "             ^\n"},
    {"UnknownName", "func main() {\n  fire(targt, 300);\n}",
     "TEST.RBC line 2 column 8: there is no variable, constant or function named 'targt'\n"
     "    fire(targt, 300);\n"
     "         ^\n"},
    {"UndeclaredVariable", "func main() {\n  speed = 4;\n}",
     "TEST.RBC line 2 column 3: 'speed' is a function: call it with speed(...)\n"
     "    speed = 4;\n"
     "    ^\n"},
    {"AssignmentToUnknown", "func main() {\n\tx = 4;\n}",
     "TEST.RBC line 2 column 2: there is no variable named 'x': declare it with var first\n"
     "   x = 4;\n"
     "   ^\n"},
    {"WrongArgumentCount", "func main() {\n  drive(90);\n}",
     "TEST.RBC line 2 column 3: drive takes 2 values (direction, speed) but is given 1\n"
     "    drive(90);\n"
     "    ^\n"},
    {"WrongArgumentCountOfOwnFunction", "func f(a, b) { }\nfunc main() { f(1); }",
     "TEST.RBC line 2 column 15: f takes 2 values but is given 1\n"},
    {"MissingValue", "func main() {\n  var x = 1 + ;\n}",
     "TEST.RBC line 2 column 15: expected a value here (a number, a name or '('), but found "
     "';'\n"},
    {"SingleEqualsInCondition", "func main() {\n  var x;\n  if x = 1 { }\n}",
     "TEST.RBC line 3 column 8: to compare two values write '==' (a single '=' gives a "
     "variable a value)\n"},
    {"DoubleEqualsInAssignment", "func main() {\n  var x;\n  x == 1;\n}",
     "TEST.RBC line 3 column 5: to give a variable a value write a single '=' (== compares)\n"},
    {"ChainedComparison", "func main() {\n  var x = 1 < 2 < 3;\n}",
     "TEST.RBC line 2 column 17: compare two values at a time: write a < b and b < c\n"},
    {"NumberTooBig", "func main() {\n  var x = 3000000000;\n}",
     "TEST.RBC line 2 column 11: this number is too big; the largest is 2147483647\n"},
    {"StrangeCharacter", "func main() {\n  var x = 4 @ 5;\n}",
     "TEST.RBC line 2 column 13: the character '@' is not part of the language\n"},
    {"UnclosedComment", "func main() { }\n/* forgot",
     "TEST.RBC line 2 column 1: this comment is never closed: end it with */\n"},
    {"UnclosedBlock", "func main() {\n  var x;\n",
     "TEST.RBC line 1 column 13: missing '}': the block that begins here is not closed\n"},
    {"UnclosedBlockBeforeNextFunction", "func f() {\n  var x;\nfunc main() { }",
     "TEST.RBC line 1 column 10: missing '}': the block that begins here is not closed\n"},
    {"NoMain", "func start() { }",
     "TEST.RBC line 1 column 1: this robot has no main function: write func main() { ... }, "
     "where the robot starts\n"},
    {"MainWithParameters", "func main(x) { }",
     "TEST.RBC line 1 column 1: main takes no parameters: write func main()\n"},
    {"ConstantCannotChange", "const A = 1;\nfunc main() {\n  A = 2;\n}",
     "TEST.RBC line 3 column 3: 'A' is a constant; its value cannot change\n"},
    {"ConstantNeedsConstantValue", "var v;\nconst A = v + 1;\nfunc main() { }",
     "TEST.RBC line 2 column 11: the value of a constant must be worked out from numbers and "
     "constants only\n"},
    {"ArrayWithoutIndex", "var a[3];\nfunc main() {\n  var x = a;\n}",
     "TEST.RBC line 3 column 11: 'a' is an array: pick one element with a[index]\n"},
    {"ConstantIndexOutside", "var a[3];\nfunc main() {\n  a[3] = 1;\n}",
     "TEST.RBC line 3 column 5: index 3 is outside the array a[0..2]\n"},
    {"ArraySizeNotConstant", "func main() {\n  var n = 3;\n  var a[n];\n}",
     "TEST.RBC line 3 column 9: the size of an array must be worked out from numbers and "
     "constants only\n"},
    {"ArrayTooBig", "var a[5000];\nfunc main() { }",
     "TEST.RBC line 1 column 7: an array has 1 to 4096 elements, not 5000\n"},
    {"DuplicateFunction", "func f() { }\nfunc f() { }\nfunc main() { }",
     "TEST.RBC line 2 column 6: there is already a function named 'f' (TEST.RBC line 1)\n"},
    {"DuplicateVariable", "func main() {\n  var x;\n  var X;\n}",
     "TEST.RBC line 3 column 7: there is already a variable named 'x' here (TEST.RBC line 2)\n"},
    {"GlobalNamedLikeFunction", "func aim() { }\nvar aim;\nfunc main() { }",
     "TEST.RBC line 2 column 5: there is already a function named 'aim' (TEST.RBC line 1)\n"},
    {"SendTakesOneToFourValues", "func main() {\n  send(1, 2, 3, 4, 5);\n}",
     "TEST.RBC line 2 column 3: send takes 1 to 4 values (a, b, c, d) but is given 5\n"},
    {"FireTakesTwoOrThreeValues", "func main() {\n  fire(90);\n}",
     "TEST.RBC line 2 column 3: fire takes 2 or 3 values (direction, distance, power) but is "
     "given 1\n"},
    {"KeepTakesTwoValues", "func main() {\n  keep(1);\n}",
     "TEST.RBC line 2 column 3: keep takes 2 values (slot, value) but is given 1\n"},
    {"BreakOutsideLoop", "func main() {\n  break;\n}",
     "TEST.RBC line 2 column 3: 'break' can only stand inside a while or for loop\n"},
    {"ElseWithoutIf", "func main() {\n  else { }\n}",
     "TEST.RBC line 2 column 3: this 'else' has no 'if' just before it\n"},
    {"StatementOutsideFunction", "x = 1;\nfunc main() { }",
     "TEST.RBC line 1 column 1: expected 'func', 'var' or 'const' at the top of the file, but "
     "found 'x'\n"},
    {"MisspeltKeyword", "func main() {\n  var x;\n  retrun x;\n}",
     "TEST.RBC line 3 column 3: 'retrun' is neither a word of the language nor a variable of "
     "this robot\n"},
    {"FunctionWithoutBrackets", "func main {\n}",
     "TEST.RBC line 1 column 11: expected '(' after the function's name, but found '{'\n"},
    {"CallingAVariable", "var v;\nfunc main() {\n  v(1);\n}",
     "TEST.RBC line 3 column 3: 'v' is a variable, not a function\n"},
    {"IndexingAScalar", "var v;\nfunc main() {\n  v[1] = 2;\n}",
     "TEST.RBC line 3 column 3: 'v' is not an array, so it has no [index]\n"},
    {"NumberWithLetters", "func main() {\n  var x = 12ab;\n}",
     "TEST.RBC line 2 column 11: a number cannot have letters in it: '12ab'\n"},
    {"ArrayParameterGivenANumber", "var a[3];\nfunc f(v[]) { }\nfunc main() {\n  f(a[0]);\n}",
     "TEST.RBC line 4 column 5: value 1 given to f must be an array: write the array's name "
     "alone, like f(seen)\n"},
    {"ArrayGivenForANumber", "var a[3];\nfunc f(n) { }\nfunc main() {\n  f(a);\n}",
     "TEST.RBC line 4 column 5: 'a' is an array: pick one element with a[index]\n"},
    {"ArrayParameterCannotBeGivenAValue", "func f(v[]) {\n  v = 1;\n}\nfunc main() { }",
     "TEST.RBC line 2 column 3: 'v' is an array: give one element a value with v[index] = ...\n"},
    {"AVariableHidesTheBuiltinOfItsName", "func main() {\n  var min = 1;\n  min(min, 2);\n}",
     "TEST.RBC line 3 column 3: 'min' is a variable, not a function\n"},
    {"ShiftAssignIsNotAnOperator", "func main() {\n  var x = 1;\n  x <<= 2;\n}",
     "TEST.RBC line 3 column 4: expected '=' or '(' after 'x'\n"},
    {"DeepNesting", "func main() {\n  var x = ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1));\n}",
     "TEST.RBC line 2 column "},
};
// The lambda names each instance after ErrorCase::name, so a failure shows which case broke.
INSTANTIATE_TEST_SUITE_P(Compiler, CompileErrors, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// Both unknown names are reported, so compiling goes on after the first error. The summary names
// the output file passed to error_listing, not the source.
TEST(CompileListing, CountsTheErrorsAndNamesTheRobotNotWritten) {
  const CompileResult result = compile_text("func main() {\n  a = 1;\n  b = 2;\n}");
  const std::string listing = error_listing(result, "TEST.rac");
  EXPECT_EQ(result.errors.size(), 2u);
  EXPECT_NE(listing.find("\n2 errors; TEST.rac was not written.\n"), std::string::npos) << listing;
}

// Fifty bad assignments are cut down to kMaxErrors with stopped_early set. The expected summary
// text holds only while that limit is 5.
TEST(CompileListing, StopsAfterTheLimit) {
  std::string source = "func main() {\n";
  for (int i = 0; i < 50; ++i) source += "  nothing" + std::to_string(i) + " = 1;\n";
  source += "}\n";
  const CompileResult result = compile_text(source);
  EXPECT_EQ(result.errors.size(), kMaxErrors);
  EXPECT_TRUE(result.stopped_early);
  EXPECT_NE(error_listing(result, "TEST.rac").find("5 errors (the compiler stopped there)"),
            std::string::npos);
}

// The source is kMaxSourceBytes of spaces plus the text of main, so it is over the limit. It must
// give exactly one error, with no errors from parsing.
TEST(CompileListing, AFileTooBigIsRefused) {
  const CompileResult result =
      compile_text("func main() { }\n" + std::string(kMaxSourceBytes, ' '));
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].message, "this file is too big: a robot source may hold at most 1024 KB");
}

// The source line is over 150 characters long. The listing must cut it to at most 79 characters
// while keeping the text at the caret.
TEST(CompileListing, ALongLineIsShownAroundTheCaret) {
  const std::string source =
      "func main() {\n  var x = 1" + std::string(150, ' ') + "+ nothing;\n}";
  const CompileResult result = compile_text(source);
  ASSERT_EQ(result.errors.size(), 1u);
  const std::string listing = error_listing(result, "TEST.rac");
  // Walks the listing one newline-terminated line at a time. Header lines that start with TEST.RBC
  // are skipped because they carry the full message.
  std::size_t longest = 0;
  for (std::size_t start = 0, end; (end = listing.find('\n', start)) != std::string::npos;
       start = end + 1)
    if (listing.compare(start, 8, "TEST.RBC") != 0) longest = std::max(longest, end - start);
  EXPECT_LE(longest, 79u) << listing;
  EXPECT_NE(listing.find("+ nothing;\n"), std::string::npos);
}

// The byte count is only echoed back. There are 0 global cells because the source declares no var.
TEST(CompileListing, SuccessSaysSoWithTheSize) {
  const CompileResult result = compile_text("func main() { drive(0, 100); }");
  ASSERT_TRUE(result.program);
  EXPECT_EQ(success_listing("TEST.RBC", *result.program, "TEST.rac", 123),
            "TEST.RBC compiled without errors: " + std::to_string(result.program->code.size()) +
                " instructions, 0 global cells; TEST.rac written (123 bytes).\n");
}

// The first source checks that CRLF line ends compile. The second checks that the '\r' neither
// shifts the column nor shows up in the quoted line.
TEST(Compiler, ReadsDosLineEnds) {
  EXPECT_TRUE(compile_text("// a robot\r\nfunc main() {\r\n  drive(0, 50);\r\n}\r\n").program);
  const CompileResult result = compile_text("func main() {\r\n  drive(0);\r\n}\r\n");
  EXPECT_EQ(error_listing(result, "TEST.rac"),
            "TEST.RBC line 2 column 3: drive takes 2 values (direction, speed) but is given 1\n"
            "    drive(0);\n"
            "    ^\n"
            "1 error; TEST.rac was not written.\n");
}

// Keywords, declarations and uses mix letter case (Result and result, N and n, Ten and ten).
// Global cell 0 is Result, and TWICE(ten) gives 10 * 2 = 20.
TEST(Compiler, NamesAndKeywordsIgnoreLetterCase) {
  const auto program = testing::build(
      "VAR Result; CONST Ten = 10;\nFUNC Twice(N) { RETURN n * 2; }\n"
      "Func MAIN() { IF TRUE { result = TWICE(ten); } }");
  ASSERT_TRUE(program);
  Robot robot(program, 1, testing::dispatch_under_test());
  RecordingWorld world;
  robot.run(world, 10000);
  EXPECT_EQ(robot.global(0), 20);
}

// Compiles every prefix of a working robot and some noise, checking only that no crash happens and
// that noise always fails with errors. It then applies random edits and checks the result against
// the loader.
TEST(Compiler, NeverFailsOnGarbage) {
  // Every prefix of a real robot, and some noise: errors, never a crash.
  const std::string robot =
      "const W = 5; var d; var a[3];\nfunc aim(x) { return (x + 10) % 360; }\n"
      "func main() { while true { var r = scan(d, W); if r > 0 and r < 700 { fire(d, r); } "
      "else { d = aim(d); a[d % 3] += 1; } } }\n";
  // n runs from 0 to the full length, so both the empty source and the complete robot are
  // compiled.
  for (std::size_t n = 0; n <= robot.size(); ++n) compile_text(robot.substr(0, n));
  // The first noise string is built with an explicit length of 6 so that its embedded NUL byte is
  // kept. The long runs of brackets and unary operators test deep nesting.
  const std::string noise[] = {std::string("\0\xff\xfe{{{", 6), "func", "func main(", "}}}}",
                               "include", "include \"", "var a[", "const = ;",
                               std::string(5000, '(') , std::string(300, '{'),
                               "func main() { var x = " + std::string(100000, '+') + "1; }",
                               "func main() { var x = " + std::string(100000, '-') + "1; }",
                               "func main() { var x = " + std::string(100000, '!') + "1; }",
                               "func main() { " + std::string(100000, '{') + " }"};
  for (const std::string& text : noise) {
    const CompileResult result = compile_text(text);
    EXPECT_FALSE(result.program);
    EXPECT_FALSE(result.errors.empty());
  }
  // Random edits: whatever compiles must also pass the loader.
  std::mt19937 random(11);
  // The alphabet holds punctuation, digits, whitespace and letters of keywords, so edits tend to
  // make sources that are almost valid.
  const std::string alphabet = "{}()[];,=<>+-*/%!&|\"x0123456789 \nvarfuncifwhileforto";
  for (int round = 0; round < 2000; ++round) {
    std::string text = robot;
    for (int edit = 0; edit < 3; ++edit) {
      // Three edits, each erasing at most 8 characters, cannot empty the long robot text, so the
      // modulo never divides by zero.
      const std::size_t at = random() % text.size();
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0: text[at] = c; break;
        case 1: text.insert(at, 1, c); break;
        // std::string::erase clamps the count at the end of the string, so an erase near the end
        // only removes what is there.
        default: text.erase(at, 1 + random() % 8); break;
      }
    }
    const CompileResult result = compile_text(text);
    // Exactly one of a program and an error list must be present.
    EXPECT_NE(result.program.has_value(), !result.errors.empty());
    if (result.program) {
      // Round-trips the program through write_rac and load_rac; any program the compiler accepts
      // must also be accepted by the loader.
      const LoadResult loaded = load_rac(write_rac(*result.program));
      EXPECT_TRUE(loaded) << loaded.error << "\n" << text;
    }
  }
}

// ------------------------------------------------------------- includes

TEST(Includes, AreFoundInAnyLetterCase) {
  // The stored name uses mixed case, and the lookups below use lower case, upper case, and no
  // extension.
  const auto loader = memory_includes({{"Tactics.Rin", "const RANGE = 700;\nfunc far(r) { return r > RANGE; }\n"}});
  for (const char* name : {"tactics.rin", "TACTICS.RIN", "tactics"}) {
    const CompileResult result = compile_text(
        std::string("include \"") + name + "\";\nfunc main() { var x = far(800); }", loader);
    EXPECT_TRUE(result.program) << name << "\n" << error_listing(result, "TEST.rac");
  }
}

// Errors inside an include carry the include file's name and its own line numbers, not the
// position of the include statement.
TEST(Includes, ErrorsInsideNameTheIncludeFile) {
  const auto loader = memory_includes({{"AIM.RIN", "func aim() {\n  retrun 1;\n}\n"}});
  const CompileResult result = compile_text("include \"aim.rin\";\nfunc main() { }", loader);
  ASSERT_FALSE(result.errors.empty());
  EXPECT_EQ(result.errors[0].file, "AIM.RIN");
  EXPECT_EQ(result.errors[0].line, 2u);
}

// Without a loader no file is found. Column 9 is the opening quote: "include" takes 7 columns and
// a space takes the eighth.
TEST(Includes, MissingFileIsReported) {
  const CompileResult result = compile_text("include \"nothere.rin\";\nfunc main() { }");
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(error_listing(result, "TEST.rac"),
            "TEST.RBC line 1 column 9: cannot find the include file nothere.rin in this folder\n"
            "  include \"nothere.rin\";\n"
            "          ^\n"
            "1 error; TEST.rac was not written.\n");
}

// The error is reported in B.RIN, where the cycle closes. The path lists the names in upper case,
// in the order they were included.
TEST(Includes, CyclesAreReported) {
  const auto loader = memory_includes({{"A.RIN", "include \"b.rin\";\nconst A = 1;\n"},
                                       {"B.RIN", "include \"A.rin\";\nconst B = 2;\n"}});
  const CompileResult result = compile_text("include \"a.rin\";\nfunc main() { }", loader);
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].file, "B.RIN");
  EXPECT_EQ(result.errors[0].message, "include cycle: A.RIN -> B.RIN -> A.RIN");
}

TEST(Includes, AFileIncludingItselfIsACycle) {
  const auto loader = memory_includes({{"SELF.RIN", "include \"self.rin\";\n"}});
  const CompileResult result = compile_text("include \"self.rin\";\nfunc main() { }", loader);
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].message, "include cycle: SELF.RIN -> SELF.RIN");
}

// COMMON.RIN is reached through both ONE.RIN and TWO.RIN. Its constant C must not count as
// declared twice.
TEST(Includes, AFileIncludedTwiceCountsOnce) {
  const auto loader = memory_includes({{"COMMON.RIN", "const C = 3;\n"},
                                       {"ONE.RIN", "include \"common.rin\";\n"},
                                       {"TWO.RIN", "include \"COMMON.RIN\";\n"}});
  const CompileResult result = compile_text(
      "include \"one.rin\";\ninclude \"two.rin\";\nfunc main() { var x = C; }", loader);
  EXPECT_TRUE(result.program) << error_listing(result, "TEST.rac");
}

// Each of these names must be refused before the loader is called: parent paths, absolute paths,
// subfolders, hidden files, drive letters, another extension and the empty name. The loader fails
// the test if it is ever asked.
TEST(Includes, OnlyPlainNamesInThisFolder) {
  for (const char* name : {"../x.rin", "/etc/passwd", "sub/x.rin", ".hidden.rin", "c:x.rin",
                           "x.rbc", ""}) {
    const CompileResult result =
        compile_text(std::string("include \"") + name + "\";\nfunc main() { }",
                     [](const std::string& n) -> std::optional<IncludeFile> {
                       ADD_FAILURE() << "asked for " << n;
                       return std::nullopt;
                     });
    EXPECT_EQ(result.errors.size(), 1u) << name;
  }
}

// An include inside a function body gives one error, with no follow-on errors from the rest of the
// body.
TEST(Includes, BelongOutsideFunctions) {
  const auto loader = memory_includes({{"X.RIN", "const X = 1;\n"}});
  const CompileResult result =
      compile_text("func main() {\n  include \"x.rin\";\n}", loader);
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].message,
            "'include' belongs outside functions, at the top level of the file");
}

}  // namespace
}  // namespace gearfray::robots
