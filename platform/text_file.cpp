#include "platform/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#if defined(__APPLE__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
#define GEARFRAY_PURGE fpurge
#else
#include <stdio_ext.h>
#define GEARFRAY_PURGE __fpurge
#endif
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <utility>

#include "platform/scan.h"

namespace gearfray {

TextFile::~TextFile() {
  if (stream_ == nullptr) return;
  if (use_ == Use::kReplace) flush();
  // After a failed flush the stream's buffer holds only what was dropped.
  if (failed_) GEARFRAY_PURGE(stream_);
  std::fclose(stream_);
}

void TextFile::roll_back() {
  failed_ = true;
  // What the stream still holds would go out at the next flush or at close.
  GEARFRAY_PURGE(stream_);
  if (use_ != Use::kReplace) return;
  int fd = fileno(stream_);
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return;
  // Nothing more can be done if this fails too.
  (void)ftruncate(fd, kept_);
}

void TextFile::cut_old_contents() {
  if (use_ != Use::kReplace || std::fflush(stream_) != 0) return;
  int fd = fileno(stream_);
  off_t written = ftello(stream_);
  struct stat info;
  if (written < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= written) return;
  // Nothing to be done if it fails: the new contents are all there, and
  // the old tail behind them is what a reader would find either way.
  (void)ftruncate(fd, written);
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
  if (failed_) return;
  std::fwrite(text.data(), 1, text.size(), stream_);
}

void TextFile::print(const char* format, ...) {
  if (failed_) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stream_, format, args);
  va_end(args);
}

bool TextFile::flush() {
  if (failed_) return false;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
    roll_back();
    return false;
  }
  cut_old_contents();
  long written = std::ftell(stream_);
  if (written >= 0) kept_ = written;
  return true;
}

namespace {

// How closely a stored name that equals `wanted` but for letter case
// agrees with it exactly: first the characters of the base name (before
// the first "."), then all the characters.
std::pair<std::size_t, std::size_t> closeness(const char* stored, const std::string& wanted) {
  std::size_t base = 0, all = 0;
  bool in_base = true;
  for (std::size_t i = 0; i < wanted.size() && stored[i] != '\0'; ++i) {
    if (wanted[i] == '.') in_base = false;
    bool same = stored[i] == wanted[i];
    all += same;
    base += same && in_base;
  }
  return {base, all};
}

// The name of an existing file of the current directory that equals `name`
// but for letter case; empty when there is none. The name closest to
// `name` wins (so robot "tank" picked from tank.rbc finds tank.rbc rather
// than TANK.RBC), then the first in name order, so the choice does not
// depend on the directory's order.
std::string find_other_case(std::string_view name) {
  std::string wanted(name);
  std::string best;
  std::pair<std::size_t, std::size_t> best_closeness;
  DIR* dir = opendir(".");
  if (dir == nullptr) return best;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, wanted.c_str()) != 0) continue;
    auto close = closeness(entry->d_name, wanted);
    if (best.empty() || close > best_closeness || (close == best_closeness && best > entry->d_name)) {
      best = entry->d_name;
      best_closeness = close;
    }
  }
  closedir(dir);
  return best;
}

}  // namespace

std::string stored_name(std::string_view name) {
  std::string path(name);
  if (path.empty() || path.find('/') != std::string::npos) return path;
  struct stat info;
  if (lstat(path.c_str(), &info) == 0) return path;
  std::string other = find_other_case(path);
  return other.empty() ? path : other;
}

bool remove_case_insensitive(std::string_view name) {
  if (name.empty()) return true;
  // Each pass removes the closest of the names that are left; a name that
  // cannot be removed ends the search.
  while (true) {
    std::string stored = stored_name(name);
    struct stat info;
    if (lstat(stored.c_str(), &info) != 0) return errno == ENOENT;
    if (unlink(stored.c_str()) != 0) return false;
  }
}

std::FILE* open_case_insensitive(std::string_view name, const char* mode) {
  // No file name holds a NUL byte; cut there, the name would be another's.
  if (name.empty() || name.find('\0') != std::string_view::npos) return nullptr;
  std::string stored = stored_name(name);
  if (std::string_view(mode) != "w") return std::fopen(stored.c_str(), mode);
  // As fopen(name, "w") opens, but without emptying the file.
  constexpr mode_t kNewFileMode = 0666;  // less the umask, as fopen makes it
  int fd = open(stored.c_str(), O_WRONLY | O_CREAT, kNewFileMode);
  if (fd < 0) return nullptr;
  std::FILE* stream = fdopen(fd, "w");
  if (stream == nullptr) close(fd);
  return stream;
}

}  // namespace gearfray
