/*
 * Checks the suggestion functions on small cases and the terminal lines that terminal_diagnostics
 * writes from a compile result: the place, the source line, the caret under the right column and
 * the "did you mean" note.
 */
#include "programs/compile/suggestion.h"

#include <gtest/gtest.h>

#include "programs/compile/compile_command.h"
#include "lang/test_support.h"

namespace gearfray::robots {
namespace {

TEST(EditDistance, CountsSingleLetterEditsWhateverTheCase) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t distance;
  } cases[] = {
      {"", "", 0},       {"scan", "SCAN", 0}, {"scan", "scn", 1}, {"scan", "scans", 1},
      {"scan", "scam", 1}, {"scan", "", 4},   {"range", "rnage", 1}, {"kitten", "sitting", 3},
      {"ab", "ba", 1},   {"abc", "ca", 3},    {"heading", "haeding", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(edit_distance(c.a, c.b), c.distance) << c.a << " " << c.b;
    // Each pair is checked both ways, and the distance must be the same in each direction.
    EXPECT_EQ(edit_distance(c.b, c.a), c.distance) << c.b << " " << c.a;
  }
}

TEST(DeclaredNames, TakesConstantsVariablesFunctionsAndParameters) {
  const char* source =
      "const LIMIT = 10, STEP = (2 + 1);\n"
      "var heading, shots[4] = 0, seen;\n"
      "func aim(target, width) {\n"
      "  var spread = width;\n"
      "  heading = max(target, spread);\n"
      "}\n"
      "func main() { aim(LIMIT, STEP); }\n";
  // Names come in source order; the parentheses around STEP's value and the call to max in the
  // body add none, while spread, declared inside the body, is taken.
  EXPECT_EQ(declared_names(source),
            (std::vector<std::string>{"LIMIT", "STEP", "heading", "shots", "seen", "aim", "target",
                                      "width", "spread", "main"}));
}

TEST(ClosestName, SuggestsOnlyANearMisspellingAndNeverTheNameItself) {
  const std::vector<std::string> names = {"count", "drive", "Counter", "fire"};
  EXPECT_EQ(closest_name("cont", names), "count");
  EXPECT_EQ(closest_name("DRVE", names), "drive");
  // "countr" is one edit from both count and Counter, and count comes first in the list.
  EXPECT_EQ(closest_name("countr", names), "count") << "the first of two at distance 1";
  EXPECT_EQ(closest_name("xyz", names), std::nullopt);
  // "fi" allows one edit, and fire is two away.
  EXPECT_EQ(closest_name("fi", names), std::nullopt) << "two edits is too many for a short name";
  EXPECT_EQ(closest_name("COUNT", {"count"}), std::nullopt);
  EXPECT_EQ(closest_name("whle", language_words()), "while");
  EXPECT_EQ(closest_name("scna", language_words()), "scan");
}

TEST(TerminalDiagnostics, GiveThePlaceTheLineTheCaretAndWhatWasMeant) {
  const std::string source =
      "var count;\n"
      "func main() {\n"
      "  cont = 1;\n"
      "  drve(0, 10);\n"
      "  zzzzzz = 2;\n"
      "}\n";
  const CompileResult result = testing::compile_text(source);
  ASSERT_EQ(result.errors.size(), 3u);
  const std::string text = terminal_diagnostics(result, {source});
  // The source line is shown after one leading space, and the caret line adds that space before
  // the column's position.
  const std::string first =
      "TEST.RBC:3:3: error: there is no variable named 'cont': declare it with var first\n"
      "   cont = 1;\n"
      "   ^\n"
      "TEST.RBC:3:3: note: did you mean 'count'?\n"
      "TEST.RBC:4:3: error: ";
  EXPECT_EQ(text.substr(0, first.size()), first) << text;
  EXPECT_NE(text.find("TEST.RBC:4:3: note: did you mean 'drive'?\n"), std::string::npos) << text;
  EXPECT_NE(text.find("TEST.RBC:5:3: error: "), std::string::npos) << text;
  // zzzzzz is beyond the limit from every candidate, so its error has no note.
  EXPECT_EQ(text.find(":5:3: note:"), std::string::npos) << "nothing is near zzzzzz:\n" << text;
}

TEST(TerminalDiagnostics, ShowTheLineAsWrittenWithTheCaretUnderTheCharacter) {
  // é takes two bytes and one column, 日本 six bytes and four columns; a
  // tab stays a tab on both lines, so the terminal lines them up alike.
  const std::string source =
      "func main() {\n"
      "\t/* \xc3\xa9 */ cont = 1;\n"
      "  /* \xe6\x97\xa5\xe6\x9c\xac */ cont = 2;   \n"
      "}\n";
  const CompileResult result = testing::compile_text(source);
  ASSERT_EQ(result.errors.size(), 2u);
  const std::string text = terminal_diagnostics(result, {source});
  EXPECT_NE(text.find("TEST.RBC:2:11: error: there is no variable named 'cont'"), std::string::npos) << text;
  // The caret line keeps the tab and puts one space per other column: é is one column, so eight
  // spaces follow the tab.
  EXPECT_NE(text.find("\n \t/* \xc3\xa9 */ cont = 1;\n \t        ^\n"), std::string::npos) << text;
  // 日本 takes four columns, so the caret sits fourteen spaces in; the line is shown without its
  // trailing blanks.
  EXPECT_NE(text.find("\n   /* \xe6\x97\xa5\xe6\x9c\xac */ cont = 2;\n              ^\n"), std::string::npos)
      << text;
}

TEST(TerminalDiagnostics, SuggestNamesOfTheIncludeFilesToo) {
  const auto loader = testing::memory_includes({{"AIM.RIN", "func aim_at(x) { }\n"}});
  const std::string source = "include \"AIM.RIN\";\nfunc main() { aim_al(1); }\n";
  const CompileResult result = testing::compile_text(source, loader);
  ASSERT_EQ(result.errors.size(), 1u);
  // The include's text is passed after the main source, so aim_at, declared only there, can be
  // suggested.
  const std::string text = terminal_diagnostics(result, {source, "func aim_at(x) { }\n"});
  EXPECT_NE(text.find("did you mean 'aim_at'?"), std::string::npos) << text;
}

}  // namespace
}  // namespace gearfray::robots
