#include "platform/text_file.h"

#include <dirent.h>
#include <strings.h>

#include <cctype>
#include <cstdarg>

#include "platform/scan.h"

namespace gearfray {

TextFile::~TextFile() {
  if (stream_ != nullptr) std::fclose(stream_);
}

std::optional<std::string> TextFile::read_piece(std::size_t capacity) {
  std::string piece;
  int c = 0;
  while (piece.size() < capacity && (c = std::getc(stream_)) != EOF) {
    piece.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  if (piece.empty()) return std::nullopt;
  return piece;
}

std::optional<int> TextFile::scan_int() {
  int c = std::getc(stream_);
  while (c != EOF && std::isspace(c)) c = std::getc(stream_);
  std::string text;
  if (c == '+' || c == '-') {
    text.push_back(static_cast<char>(c));
    c = std::getc(stream_);
  }
  while (c != EOF && std::isdigit(c)) {
    text.push_back(static_cast<char>(c));
    c = std::getc(stream_);
  }
  if (c != EOF) std::ungetc(c, stream_);
  return scan_decimal(text);
}

void TextFile::write(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream_);
}

void TextFile::print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stream_, format, args);
  va_end(args);
}

void TextFile::flush() { std::fflush(stream_); }

namespace {

// The name of an existing file of the current directory that equals `name`
// but for letter case; empty when there is none. The first match in name
// order wins, so the choice does not depend on the directory's order.
std::string find_other_case(std::string_view name) {
  std::string wanted(name);
  std::string best;
  DIR* dir = opendir(".");
  if (dir == nullptr) return best;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, wanted.c_str()) == 0 &&
        (best.empty() || best > entry->d_name)) {
      best = entry->d_name;
    }
  }
  closedir(dir);
  return best;
}

}  // namespace

std::FILE* open_case_insensitive(std::string_view name, const char* mode) {
  std::string path(name);
  if (path.empty()) return nullptr;
  if (path.find('/') == std::string::npos) {
    if (std::FILE* exact = std::fopen(path.c_str(), "r")) {
      std::fclose(exact);
    } else if (std::string other = find_other_case(path); !other.empty()) {
      path = other;
    }
  }
  return std::fopen(path.c_str(), mode);
}

}  // namespace gearfray
