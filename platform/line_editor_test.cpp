#include "platform/line_editor.h"

#include <gtest/gtest.h>

#include <string>

namespace gearfray {
namespace {

struct Typed {
  std::string line;
  std::string echo;
  LineEditor::Step last = LineEditor::Step::kGoOn;
  std::size_t taken = 0;  // bytes taken up to the step that ended the line
};

// Types `bytes` into an editor until a step ends the line.
Typed type(const std::string& bytes, LineKeys keys = {}) {
  LineEditor editor(keys);
  Typed typed;
  for (char c : bytes) {
    ++typed.taken;
    typed.last = editor.take(static_cast<unsigned char>(c), typed.echo);
    if (typed.last != LineEditor::Step::kGoOn) break;
  }
  typed.line = editor.line();
  return typed;
}

using Step = LineEditor::Step;

TEST(LineEditor, EditsAndShowsALineAsTheTerminalsLineModeDoes) {
  const std::string e = "\b \b";  // one column taken back
  struct Case {
    const char* what;
    std::string typed;
    std::string line;
    std::string echo;
  } cases[] = {
      {"plain", "7\n", "7", "7\n"},
      {"erase with DEL, with ^H", "85\x7f" "4\b" "7\n", "87", "85" + e + "4" + e + "7\n"},
      {"erase on an empty line", "\x7f" "\x7f" "1\n", "1", "1\n"},
      {"a UTF-8 character goes whole", "a\xc3\xa9\x7f" "b\n", "ab", "a\xc3\xa9" + e + "b\n"},
      {"a four-byte one too", "\xf0\x9f\x98\x80\x7f" "\n", "", "\xf0\x9f\x98\x80" + e + "\n"},
      {"a stray continuation byte alone", "a\x80\x7f\n", "a", "a\x80" + e + "\n"},
      {"control bytes show as ^X, two columns", "\x1b[2J\t\x7f\x7f\x7f\x7f" "x\n", "\x1b" "x",
       "^[[2J^I\b\b  \b\b" + e + e + e + "x\n"},
      {"kill takes back the whole line", "12 34\x15" "5\n", "5", "12 34" + e + e + e + e + e + "5\n"},
      {"word erase: the word and the blanks after it", "4 ab_1  \x17" "x\n", "4 x",
       "4 ab_1  " + e + e + e + e + e + e + "x\n"},
      {"a line end ends the line; the rest is not taken", "a\nb\n", "a", "a\n"},
  };
  for (const Case& c : cases) {
    Typed typed = type(c.typed);
    EXPECT_EQ(typed.line, c.line) << c.what;
    EXPECT_EQ(typed.echo, c.echo) << c.what;
    EXPECT_EQ(typed.last, Step::kLineDone) << c.what;
  }
  EXPECT_EQ(type("a\nb\n").taken, 2u);
}

TEST(LineEditor, TheEndOfInputKeyHandsOnTheLineOrEndsTheInput) {
  // On an empty line it ends the input, also after what was erased.
  EXPECT_EQ(type("\x04").last, Step::kInputEnded);
  Typed erased = type("ab\x15\x04");
  EXPECT_EQ(erased.last, Step::kInputEnded);
  EXPECT_EQ(erased.line, "");
  // After some of a line it hands that part on, which then stands: erase
  // stops there, and a second one ends the input with the line kept.
  Typed handed = type("ab\x04\x7f\x7f\x7f" "c\x15\x04");
  EXPECT_EQ(handed.line, "ab");
  EXPECT_EQ(handed.echo, "abc\b \b");
  EXPECT_EQ(handed.last, Step::kInputEnded);
}

TEST(LineEditor, FollowsTheTerminalsKeysAndSwitchedOffOnes) {
  LineKeys keys;
  keys.erase = '#';
  keys.kill = '@';
  keys.word_erase = kNoKey;
  keys.end_of_input = kNoKey;
  Typed typed = type("ab#c@d\x17\x04\x7f" "e\n", keys);
  EXPECT_EQ(typed.line, "d\x17" "e");  // DEL still erases: the ^D
  EXPECT_EQ(typed.last, Step::kLineDone);
}

TEST(LineEditor, KeepsAtMostALineModeLineButStillEndsAndErases) {
  Typed typed = type(std::string(5000, 'x') + "\x7f\n");
  EXPECT_EQ(typed.line, std::string(LineEditor::kMaxLine - 1, 'x'));
  EXPECT_EQ(typed.echo, std::string(LineEditor::kMaxLine, 'x') + "\b \b\n");
}

}  // namespace
}  // namespace gearfray
