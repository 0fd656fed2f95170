#include "files/shown_text.h"

#include <gtest/gtest.h>

namespace gearfray {
namespace {

using namespace std::string_literals;

TEST(ShownText, NamesKeepOneColumnPerByteAndOnlyPrintableAscii) {
  struct Case {
    std::string name, shown;
  } cases[] = {
      {"TANK", "TANK"},
      {"a b;$(x)", "a b;$(x)"},  // printable, however odd for a shell
      {"\x1b[2J", "?[2J"},
      {"A\x07\x08\x09\x0a\x0d", "A?????"},
      {"\x00Z\x7f"s, "?Z?"},
      {"\xc3\xa9t\xc3\xa9", "??t??"},  // UTF-8 too: the columns count bytes
      {"\x9b" "31m\xff", "?31m?"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(shown_name(c.name), c.shown) << c.name;
}

TEST(ShownText, RunningTextKeepsLinesTabsAndWellFormedCharacters) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"line 3: missing ;\n\tx = 1\n", "line 3: missing ;\n\tx = 1\n"},
      {"dos\r\nends\r\n", "dos\nends\n"},
      {"a\rb\r", "a?b?"},  // a carriage return alone would overwrite the line
      {"\x1b[2J\x1b]0;title\x07", "?[2J?]0;title?"},
      {"\x00\x01\x7f"s, "???"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\xa4\x96", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\xa4\x96"},
      {"\xc2\x9b" "2J", "??2J"},                 // U+009B, the one-byte CSI
      {"\xc0\xaf \xe0\x80\xaf", "?? ???"},       // overlong forms
      {"\xed\xa0\x80", "???"},                   // a surrogate
      {"\xf4\x90\x80\x80", "????"},              // beyond U+10FFFF
      {"\xc3(\xe2\x82", "?(??"},                 // cut short
      {"\xff\xfe\x80", "???"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown_text(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace gearfray

namespace gearfray {
namespace {

TEST(ShownText, BlanksTakeTheColumnsOfTheShownCharacters) {
  struct Case {
    const char* text;
    const char* blanks;
  } cases[] = {
      {"x = ", "    "},
      {"x = \"\xc3\xa9", "      "},          // é: two bytes, one column
      {"\t\"\xe6\x97\xa5", "\t   "},          // a tab stays; 日 takes two columns
      {"e\xcc\x81", " "},                    // e and a combining acute: one column
      {"\xff\x01", "  "},                    // bytes shown as '?': one column each
      {"\xf0\x9f\x98\x80!", "   "},          // an emoji is wide
      {"\xc3", " "},                         // a character cut short is one '?'
  };
  for (const Case& c : cases) EXPECT_EQ(shown_blanks(c.text), c.blanks) << c.text;
}

}  // namespace
}  // namespace gearfray
