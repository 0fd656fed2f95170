#include "platform/text_file.h"

#if defined(__APPLE__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
#define GEARFRAY_PURGE fpurge
#else
#include <stdio_ext.h>
#define GEARFRAY_PURGE __fpurge
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <utility>

#include "files/any_case.h"
#include "files/decimal.h"
#include "files/line_file.h"
#include "files/ordinary_file.h"

namespace gearfray {

// A file being replaced is not yet cut when it is opened.
TextFile::TextFile(std::FILE* stream, Use use)
    : stream_(stream), use_(use), unflushed_(use == Use::kReplace) {
  if (stream_ != nullptr) std::setvbuf(stream_, buffer_, _IOFBF, sizeof buffer_);
}

TextFile::~TextFile() {
  if (stream_ == nullptr) return;
  // A file being replaced is cut where its new contents end, unless the
  // last flush did so after the last write.
  if (use_ == Use::kReplace && unflushed_) flush();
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
  if (ftruncate(fd, kept_) != 0) return;
}

void TextFile::cut_old_contents() {
  if (use_ != Use::kReplace || std::fflush(stream_) != 0) return;
  const off_t written = ftello(stream_);
  // Nothing to be done if it fails: the new contents are all there, and
  // the old tail behind them is what a reader would find either way.
  if (written >= 0) (void)files::cut_after(fileno(stream_), written);
}

int TextFile::next_char() {
  if (read_ >= files::kMaxTextRead) return EOF;
  int c = std::getc(stream_);
  if (c != EOF) ++read_;
  return c;
}

void TextFile::put_back(int c) {
  if (std::ungetc(c, stream_) != EOF) --read_;
}

std::optional<std::string> TextFile::read_piece(std::size_t capacity) {
  std::string piece;
  int c = 0;
  while (piece.size() < capacity && (c = next_char()) != EOF) {
    piece.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  if (piece.empty()) return std::nullopt;
  return piece;
}

std::string TextFile::read_rest() {
  std::string text;
  char chunk[4096];
  while (read_ < files::kMaxTextRead) {
    const std::size_t want = std::min(sizeof chunk, files::kMaxTextRead - read_);
    const std::size_t got = std::fread(chunk, 1, want, stream_);
    text.append(chunk, got);
    read_ += got;
    if (got < want) break;
  }
  return text;
}

std::optional<int> TextFile::scan_int() {
  return files::scan_decimal_from([this] { return next_char(); }, [this](int c) { put_back(c); });
}

void TextFile::write(std::string_view text) {
  if (failed_) return;
  unflushed_ = true;
  std::fwrite(text.data(), 1, text.size(), stream_);
}

void TextFile::print(const char* format, ...) {
  if (failed_) return;
  unflushed_ = true;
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
  unflushed_ = false;
  return true;
}

std::string stored_name(std::string_view name) {
  return files::find_any_case(name).value_or(std::string(name));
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
  const bool writing = std::string_view(mode) == "w";
  const std::string exact(name);
  // The name as written first: when it stands for a file, that is the file
  // the lookup would choose (files::find_any_case), found with one call
  // instead of a look before the open. Only where it names nothing that
  // can be opened (or a folder) does the lookup take over.
  int fd = writing ? files::open_existing_for_writing(exact.c_str()) : files::open_for_reading(exact.c_str());
  if (fd < 0 && errno == EINVAL) return nullptr;  // no ordinary file, nor a folder: no other is meant
  if (fd < 0) {
    const std::string stored = stored_name(name);
    fd = writing ? files::open_for_writing(stored.c_str(), files::Start::kKept)
                 : files::open_for_reading(stored.c_str());
  }
  if (fd < 0) return nullptr;
  std::FILE* stream = fdopen(fd, writing ? "w" : "r");
  if (stream == nullptr) close(fd);
  return stream;
}

bool AppendingFile::append(std::string_view text) { return file_.append(text); }

}  // namespace gearfray
