#include "files/ordinary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace gearfray::files {
namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask

// `fd` when it is an ordinary file, made blocking again; else closed, -1.
int keep_if_ordinary(int fd) {
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  // Blocking again: no status flag was asked for but O_NONBLOCK, so one
  // call clears it (the hub opens several files a game).
  fcntl(fd, F_SETFL, 0);
  return fd;
}

}  // namespace

int open_for_reading(const char* name) {
  return keep_if_ordinary(open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

int open_for_writing(const char* name, Start start) {
  // O_TRUNC waits until the file is known to be ordinary: a device or a
  // FIFO must not be touched at all.
  int fd = keep_if_ordinary(
      open(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kNewFileMode));
  if (fd >= 0 && start == Start::kEmpty && ftruncate(fd, 0) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int open_existing_for_writing(const char* name) {
  return keep_if_ordinary(open(name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

std::optional<std::string> read_file(const std::string& name, std::size_t limit) {
  const int fd = open_for_reading(name.c_str());
  if (fd < 0) return std::nullopt;
  std::string text;
  char chunk[1 << 14];
  bool failed = false;
  while (text.size() <= limit) {
    const std::size_t want = std::min(sizeof chunk, limit + 1 - text.size());
    const ssize_t got = ::read(fd, chunk, want);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      failed = got < 0;
      break;
    }
    text.append(chunk, static_cast<std::size_t>(got));
  }
  close(fd);
  if (failed) return std::nullopt;
  return text;
}

bool cut_after(int fd, long long length) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return false;
  if (!S_ISREG(info.st_mode) || info.st_size <= length) return true;
  return ftruncate(fd, static_cast<off_t>(length)) == 0;
}

bool write_file(const std::string& name, std::string_view text) {
  const int fd = open_for_writing(name.c_str(), Start::kKept);
  if (fd < 0) return false;
  bool written = true;
  for (std::size_t done = 0; written && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  if (written && !cut_after(fd, static_cast<long long>(text.size()))) written = false;
  if (close(fd) != 0) written = false;
  if (!written) unlink(name.c_str());
  return written;
}

Removal remove_exactly(std::string_view name) {
  if (name.empty()) return Removal::kAbsent;
  if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
    return Removal::kKept;
  }
  if (unlink(std::string(name).c_str()) == 0) return Removal::kRemoved;
  return errno == ENOENT ? Removal::kAbsent : Removal::kKept;
}

}  // namespace gearfray::files
