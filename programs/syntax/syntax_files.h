// The editor syntax files of the robot language, for nano and for vim,
// made from the compiler's own lists of keywords and built-in functions so
// that they always name what the compiler knows.
#ifndef GEARFRAY_PROGRAMS_SYNTAX_SYNTAX_FILES_H
#define GEARFRAY_PROGRAMS_SYNTAX_SYNTAX_FILES_H

#include <cstddef>
#include <string>
#include <vector>

namespace gearfray::syntax {

struct LanguageWords {
  std::vector<std::string> keywords;  // lower case, the include word among them
  std::vector<std::string> builtins;  // lower case
  std::string include_word;           // the keyword that begins an include line
  std::size_t line_chars = 0;         // lines longer than this are marked
};

// The words as the compiler has them.
LanguageWords compiler_words();

// The files, where they go below the syntax folder and what they hold.
struct SyntaxFile {
  std::string path;  // "nano/gearfray.nanorc", "vim/syntax/gearfray.vim", ...
  std::string text;
};
std::vector<SyntaxFile> syntax_files(const LanguageWords& words);

// Each file on its own, for the tests.
std::string nano_syntax(const LanguageWords& words);
std::string vim_syntax(const LanguageWords& words);
std::string vim_filetype_detection();

}  // namespace gearfray::syntax

#endif
