#include "files/line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/any_case.h"
#include "files/descriptor.h"

namespace gearfray::files {
namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask
constexpr std::size_t kChunk = 1 << 16;

// `fd` when it is an ordinary file, made blocking again (keeping
// `status_flags`); else closed, -1.
int keep_if_ordinary(int fd, int status_flags = 0) {
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const bool folder = S_ISDIR(info.st_mode);
    close(fd);
    errno = folder ? EISDIR : EINVAL;
    return -1;
  }
  fcntl(fd, F_SETFL, status_flags);
  return fd;
}

}  // namespace

int open_for_appending(const char* name) {
  // Open for reading too, so that the last byte can be looked at; a file
  // that may only be written is appended to all the same.
  constexpr int kFlags = O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = open(name, O_RDWR | kFlags, kNewFileMode);
  if (fd < 0 && errno == EACCES) fd = open(name, O_WRONLY | kFlags, kNewFileMode);
  return keep_if_ordinary(fd, O_APPEND);
}

namespace {

// Appends `text` to `fd`, which ends at `end`; on a failure the file is cut
// back there.
bool append_at(int fd, std::string_view text, off_t end) {
  if (write_all(fd, text)) return true;
  const int error = errno;
  // What got in of the text goes again: the file ends where it ended.
  while (ftruncate(fd, end) != 0 && errno == EINTR) {
  }
  errno = error;
  return false;
}

// Whether the file, `size` bytes long, ends in something else than a line end.
bool last_byte_not_line_end(int fd, off_t size) {
  if (size == 0) return false;
  char last = 0;
  ssize_t got;
  do {
    got = pread(fd, &last, 1, size - 1);
  } while (got < 0 && errno == EINTR);
  return got == 1 && last != '\n';
}

}  // namespace

bool append_whole(int fd, std::string_view text) {
  struct stat before {};
  if (fstat(fd, &before) != 0) return false;
  return append_at(fd, text, before.st_size);
}

bool lacks_line_end(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return false;
  return last_byte_not_line_end(fd, info.st_size);
}

LineAppender::~LineAppender() {
  if (fd_ >= 0) close(fd_);
}

bool LineAppender::open_file() {
  // No file name holds a NUL byte; cut there, the name would be another's.
  if (name_.empty() || name_.find('\0') != std::string::npos) {
    errno = EINVAL;
    return false;
  }
  const std::string stored = find_any_case(name_).value_or(name_);
  fd_ = open_for_appending(stored.c_str());
  end_ = -1;
  return fd_ >= 0;
}

bool LineAppender::append(std::string_view text) {
  struct stat info {};
  // A file no longer under any name (removed, or replaced by another) is
  // left for what the name holds now.
  if (fd_ >= 0 && (fstat(fd_, &info) != 0 || info.st_nlink == 0)) {
    close(fd_);
    fd_ = -1;
  }
  if (fd_ < 0 && (!open_file() || fstat(fd_, &info) != 0)) return false;
  const bool ours = info.st_size == end_;
  const bool glued = ours ? !ends_line_ : last_byte_not_line_end(fd_, info.st_size);
  const std::string joined = glued ? "\n" + std::string(text) : std::string();
  const std::string_view written = glued ? std::string_view(joined) : text;
  if (!append_at(fd_, written, info.st_size)) {
    end_ = -1;
    return false;
  }
  end_ = static_cast<long long>(info.st_size) + static_cast<long long>(written.size());
  if (!written.empty()) ends_line_ = written.back() == '\n';
  else if (!ours) end_ = -1;
  return true;
}

LineReader::LineReader(int fd, std::size_t max_line, unsigned long long max_file)
    : fd_(fd), max_line_(max_line), max_file_(max_file) {
  failed_ = fd_ < 0;
}

LineReader::~LineReader() {
  if (fd_ >= 0) close(fd_);
}

bool LineReader::fill() {
  if (ended_ || failed_) return false;
  if (at_ > 0) {
    buffer_.erase(0, at_);
    buffer_start_ += at_;
    at_ = 0;
  }
  const std::size_t old = buffer_.size();
  buffer_.resize(old + kChunk);
  ssize_t got;
  do {
    got = ::read(fd_, buffer_.data() + old, kChunk);
  } while (got < 0 && errno == EINTR);
  buffer_.resize(old + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
  if (got < 0) failed_ = true;
  if (got == 0) ended_ = true;
  return got > 0;
}

LineReader::Got LineReader::next(std::string& line) {
  while (true) {
    const std::size_t end = buffer_.find('\n', at_);
    const std::size_t length = (end == std::string::npos ? buffer_.size() : end) - at_;
    if (length > max_line_) return Got::kTooLong;
    if (buffer_start_ + at_ + length > max_file_) return Got::kTooLong;
    if (end != std::string::npos) {
      line.assign(buffer_, at_, length);
      line_start_ = buffer_start_ + at_;
      at_ = end + 1;
      whole_end_ = buffer_start_ + at_;
      unterminated_ = false;
      return Got::kLine;
    }
    if (fill()) continue;
    if (failed_) return Got::kError;
    if (at_ == buffer_.size()) return Got::kEnd;
    line.assign(buffer_, at_, length);
    line_start_ = buffer_start_ + at_;
    at_ = buffer_.size();
    unterminated_ = true;
    return Got::kLine;
  }
}

bool replace_file(const std::string& name, std::string_view text) {
  const std::string part = name + ".part";
  // A part left behind, or a link planted there, goes; a folder stays and
  // makes the open fail.
  if (unlink(part.c_str()) != 0 && errno != ENOENT && errno != EISDIR && errno != EPERM) return false;
  const int fd = keep_if_ordinary(
      open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kNewFileMode));
  if (fd < 0) return false;
  bool written = write_all(fd, text);
  int error = errno;
  if (close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && rename(part.c_str(), name.c_str()) != 0) {
    written = false;
    error = errno;
  }
  if (!written) {
    unlink(part.c_str());
    errno = error;
  }
  return written;
}

}  // namespace gearfray::files
