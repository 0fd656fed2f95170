// The source files of one compile and the errors found in them: each
// file's text (kept for the whole compile, since tokens point into it),
// where its lines start, and the error list with the line each error is on.
#ifndef GEARFRAY_LANG_SOURCES_H
#define GEARFRAY_LANG_SOURCES_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "lang/compiler.h"
#include "lang/lexer.h"

namespace gearfray::robots {

// A syntax error: recorded already; the parser skips to a place where it
// can go on.
struct SyntaxError {};
// kMaxErrors reached: compiling stops.
struct TooManyErrors {};

std::string lower(std::string_view text);

struct SourceFile {
  std::string name;
  std::string owned;      // an include file's text; the robot's own source is the caller's
  std::string_view text;  // the whole file, kept until the compile ends: tokens point into it
  std::vector<std::uint32_t> line_starts;
};

class Sources {
 public:
  // Adds a file whose text is `owned`, or else `text`, which outlives the compile.
  std::uint32_t add_file(std::string name, std::string_view text, std::string owned = {});
  const SourceFile& file(std::uint32_t index) const { return files_[index]; }
  std::size_t size() const { return files_.size(); }
  std::size_t source_bytes() const { return source_bytes_; }  // of every file added so far
  std::vector<std::string> names() const;

  // A token's column, from where its line starts; and the column after it.
  std::uint32_t column_of(const Token& t) const;
  std::uint32_t end_column_of(const Token& t) const { return column_of(t) + t.size; }
  // The line as written, tabs and other control characters shown as blanks.
  std::string line_text(std::uint32_t file, std::uint32_t line) const;
  // The same line byte for byte, without its line end.
  std::string written_line(std::uint32_t file, std::uint32_t line) const;
  // "NAME.RBC line 12"
  std::string place_name(std::uint32_t file, std::uint32_t line) const;
  // The name as it stands of the file whose lower-case name is `key`.
  std::string file_name_of(const std::string& key) const;

  // Records an error, once for each place; throws TooManyErrors at kMaxErrors.
  void report_at(std::uint32_t file, std::uint32_t line, std::uint32_t column,
                 std::string message);
  void report(const Token& at, std::string message);
  // Reports and throws SyntaxError.
  [[noreturn]] void fail(const Token& at, std::string message);
  const std::vector<Diagnostic>& errors() const { return errors_; }
  std::vector<Diagnostic> take_errors() { return std::move(errors_); }

 private:
  std::deque<SourceFile> files_;  // a deque: tokens point into each file's text
  std::size_t source_bytes_ = 0;
  std::vector<Diagnostic> errors_;
};

}  // namespace gearfray::robots

#endif
