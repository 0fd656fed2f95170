/*
 * Holds each source file's text and line starts, and collects the compile's errors. A file must be
 * added before its tokens are used, since column_of and the line texts index that file's
 * line_starts by the token's line. report and fail build on report_at, which records each place
 * once and throws TooManyErrors once kMaxErrors errors are held.
 */
#include "lang/sources.h"

#include <cctype>
#include <utility>

namespace gearfray::robots {

std::string lower(std::string_view text) {
  std::string s(text);
  // Converts through unsigned char, as tolower requires for bytes above 0x7F.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::uint32_t Sources::add_file(std::string name, std::string_view text, std::string owned) {
  files_.push_back(SourceFile{std::move(name), std::move(owned), {}, {0}});
  SourceFile& file = files_.back();
  // The view is taken from the string already inside the deque, whose elements never move, so
  // tokens may point into it. Empty owned text means the caller's text is used.
  file.text = file.owned.empty() ? text : std::string_view(file.owned);
  source_bytes_ += file.text.size();
  for (std::size_t i = 0; i < file.text.size(); ++i) {
    if (file.text[i] == '\n') file.line_starts.push_back(static_cast<std::uint32_t>(i + 1));
  }
  return static_cast<std::uint32_t>(files_.size() - 1);
}

std::vector<std::string> Sources::names() const {
  std::vector<std::string> names;
  for (const SourceFile& f : files_) names.push_back(f.name);
  return names;
}

std::uint32_t Sources::column_of(const Token& t) const {
  const SourceFile& f = files_[t.file];
  // Columns count from 1: a token that starts 4 bytes after its line start is in column 5.
  return static_cast<std::uint32_t>(t.start - f.text.data() - f.line_starts[t.line - 1] + 1);
}

std::string Sources::line_text(std::uint32_t file, std::uint32_t line) const {
  std::string s = written_line(file, line);
  for (char& c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Each byte becomes at most one blank, so columns stay aligned with written_line.
    if (c == '\t' || u < 0x20 || u >= 0x7F) c = ' ';
  }
  return s;
}

std::string Sources::written_line(std::uint32_t file, std::uint32_t line) const {
  const SourceFile& f = files_[file];
  if (line == 0 || line > f.line_starts.size()) return {};
  const std::size_t start = f.line_starts[line - 1];
  std::size_t end = f.text.find('\n', start);
  if (end == std::string_view::npos) end = f.text.size();
  std::string s(f.text.substr(start, end - start));
  // Drops the carriage return of a CRLF line end.
  if (!s.empty() && s.back() == '\r') s.pop_back();
  return s;
}

std::string Sources::place_name(std::uint32_t file, std::uint32_t line) const {
  return files_[file].name + " line " + std::to_string(line);
}

std::string Sources::file_name_of(const std::string& key) const {
  for (const SourceFile& f : files_) {
    if (lower(f.name) == key) return f.name;
  }
  return key;
}

void Sources::report_at(std::uint32_t file, std::uint32_t line, std::uint32_t column,
                        std::string message) {
  // A second error at the same file name, line and column is dropped, whatever its message.
  for (const Diagnostic& d : errors_) {
    if (d.file == files_[file].name && d.line == line && d.column == column) return;
  }
  errors_.push_back(
      Diagnostic{files_[file].name, line, column, std::move(message), line_text(file, line),
                 written_line(file, line)});
  // The error that reaches the limit is kept before the throw.
  if (errors_.size() >= kMaxErrors) throw TooManyErrors{};
}

void Sources::report(const Token& at, std::string message) {
  report_at(at.file, at.line, column_of(at), std::move(message));
}

void Sources::fail(const Token& at, std::string message) {
  report(at, std::move(message));
  throw SyntaxError{};
}

}  // namespace gearfray::robots
