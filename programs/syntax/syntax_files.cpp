/*
 * Builds the text of nano and vim syntax files for the robot language from the compiler's keyword
 * and built-in tables. compiler_words gathers the words. nano_syntax and vim_syntax turn them into
 * one file each, and vim_filetype_detection needs only the shared header. Every file opens with
 * that header as comment lines, and syntax_files pairs each text with its path below the syntax
 * folder.
 */
#include "programs/syntax/syntax_files.h"

#include <algorithm>
#include <string>

#include "machine/builtins.h"
#include "lang/compiler.h"
#include "lang/lexer.h"

namespace gearfray::syntax {
namespace {

constexpr const char* kHeader =
    "Robot source files (.RBC) and include files (.RIN) of Gearfray, in any letter case.\n"
    "Made from the compiler's lists when Gearfray is built: changes here are lost.\n";

// `text` with every line begun by `mark`.
std::string commented(const std::string& text, const std::string& mark) {
  std::string out;
  std::size_t at = 0;
  // Goes line by line and puts `mark` before each piece up to the next line end, so "a\nb\n" with
  // "## " becomes "## a\n## b\n".
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    out += mark + text.substr(at, end - at) + "\n";
    at = end + 1;
  }
  return out;
}

std::string joined(const std::vector<std::string>& words, const std::string& between) {
  std::string out;
  // The separator goes only between words: {"a","b"} with "|" gives "a|b".
  for (const std::string& word : words) out += (out.empty() ? "" : between) + word;
  return out;
}

std::vector<std::string> without(const std::vector<std::string>& words, const std::string& word) {
  std::vector<std::string> kept;
  for (const std::string& w : words)
    if (w != word) kept.push_back(w);
  return kept;
}

}  // namespace

LanguageWords compiler_words() {
  LanguageWords words;
  for (std::string_view keyword : robots::keyword_names()) words.keywords.emplace_back(keyword);
  for (int i = 0; i < robots::kBuiltinCount; ++i) {
    // fire and send are one name for several built-ins.
    const std::string name(robots::builtin_info(static_cast<robots::Builtin>(i)).name);
    // The first occurrence keeps its place, so the list follows the order of the built-in numbers.
    if (std::find(words.builtins.begin(), words.builtins.end(), name) == words.builtins.end())
      words.builtins.push_back(name);
  }
  // describe() gives "'include'".
  std::string include = robots::describe(robots::Tok::kInclude);
  // Strips the quotes: "'include'" has 9 characters, and substr(1, 7) gives include.
  words.include_word = include.substr(1, include.size() - 2);
  words.line_chars = robots::kListedLineChars;
  return words;
}

std::string nano_syntax(const LanguageWords& words) {
  // nano marks from one character past the limit: a line_chars of 99 gives "^.{100,}$".
  const std::string longer = std::to_string(words.line_chars + 1);
  std::string out = commented(kHeader, "## ");
  out += "## By hand: add  include \"THIS FILE\"  to your ~/.nanorc.\n";
  out += "syntax gearfray \"\\.([Rr][Bb][Cc]|[Rr][Ii][Nn])$\"\n";
  out += "comment \"//\"\n";
  out += "# A line longer than the compiler's listing shows (" + std::to_string(words.line_chars) +
         " characters).\n";
  out += "color ,red \"^.{" + longer + ",}$\"\n";
  out += "# Constants, written in capitals.\n";
  // This rule is case-sensitive, so only capitals match. nano paints its rules in order, so the
  // keyword and built-in rules below recolour a capitalised keyword such as WHILE.
  out += "color brightcyan \"\\<[A-Z_][A-Z0-9_]*\\>\"\n";
  out += "color brightmagenta \"\\<[0-9]+\\>\"\n";
  // icolor ignores case, and \< \> require whole words, so scan is coloured but scanner is not.
  out += "icolor brightyellow \"\\<(" + joined(words.keywords, "|") + ")\\>\"\n";
  out += "icolor brightgreen \"\\<(" + joined(words.builtins, "|") + ")\\>\"\n";
  out += "color yellow \"\\\"[^\\\"]*\\\"\"\n";
  out += "icolor brightblue \"^[[:space:]]*" + words.include_word + "\\>\"\n";
  // Comments come last, so their colour covers any word inside them.
  out += "color cyan \"//.*\"\n";
  out += "color cyan start=\"/\\*\" end=\"\\*/\"\n";
  return out;
}

std::string vim_syntax(const LanguageWords& words) {
  std::string out = commented(kHeader, "\" ");
  // Stops if a syntax is already set for the buffer, so the file is not applied twice.
  out += "if exists('b:current_syntax')\n  finish\nendif\n\n";
  // Keywords and built-ins below match in any letter case. "syntax case match" then makes
  // constants need capitals.
  out += "syntax case ignore\n";
  // The include word is not a keyword here: a keyword would win over the
  // match of the whole include line.
  out += "syntax keyword gearfrayKeyword " + joined(without(words.keywords, words.include_word), " ") +
         "\n";
  out += "syntax keyword gearfrayBuiltin " + joined(words.builtins, " ") + "\n";
  out += "syntax match gearfrayInclude /^\\s*" + words.include_word +
         "\\>/ nextgroup=gearfrayString skipwhite\n";
  out += "syntax case match\n";
  // In vim a keyword outranks a match at the same place, so a capitalised WHILE stays a keyword
  // rather than becoming a constant.
  out += "syntax match gearfrayConstant /\\<[A-Z_][A-Z0-9_]*\\>/\n";
  out += "syntax match gearfrayNumber /\\<\\d\\+\\>/\n";
  out += "syntax region gearfrayString start=/\"/ end=/\"/ oneline\n";
  out += "syntax keyword gearfrayTodo contained TODO FIXME XXX\n";
  out += "syntax match gearfrayComment +//.*$+ contains=gearfrayTodo\n";
  out += "syntax region gearfrayComment start=+/\\*+ end=+\\*/+ contains=gearfrayTodo\n";
  // Robots are small: colouring from the top is exact and quick, and a
  // comment of many lines is known as one wherever the screen starts.
  out += "syntax sync fromstart\n";
  out += "\" What lies past the " + std::to_string(words.line_chars) +
         " characters of a line that the compiler's listing shows.\n";
  // \%>99c matches only after column 99, so the group runs from the first column past the limit to
  // the line end. containedin=ALL lets it show inside comments and strings too.
  out += "syntax match gearfrayLongLine /\\%>" + std::to_string(words.line_chars) +
         "c.\\+$/ containedin=ALL\n\n";
  out += "highlight default link gearfrayKeyword Statement\n";
  out += "highlight default link gearfrayBuiltin Function\n";
  out += "highlight default link gearfrayInclude Include\n";
  out += "highlight default link gearfrayConstant Constant\n";
  out += "highlight default link gearfrayNumber Number\n";
  out += "highlight default link gearfrayString String\n";
  out += "highlight default link gearfrayTodo Todo\n";
  out += "highlight default link gearfrayComment Comment\n";
  out += "highlight default link gearfrayLongLine Error\n\n";
  out += "let b:current_syntax = 'gearfray'\n";
  return out;
}

std::string vim_filetype_detection() {
  // The autocmd covers both file endings in any letter case and needs no words from the compiler.
  return commented(kHeader, "\" ") +
         "autocmd BufNewFile,BufRead *.[Rr][Bb][Cc],*.[Rr][Ii][Nn] set filetype=gearfray\n";
}

// The paths are relative to the folder the generator is given.
std::vector<SyntaxFile> syntax_files(const LanguageWords& words) {
  return {
      {"nano/gearfray.nanorc", nano_syntax(words)},
      {"vim/syntax/gearfray.vim", vim_syntax(words)},
      {"vim/ftdetect/gearfray.vim", vim_filetype_detection()},
  };
}

}  // namespace gearfray::syntax
