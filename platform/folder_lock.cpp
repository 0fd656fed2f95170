#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>

namespace gearfray {

namespace {

// Set while this process holds a lock, for remove_held_folder_lock_file().
volatile std::sig_atomic_t lock_file_held = 0;

constexpr mode_t kLockFileMode = 0666;  // less the umask: other players lock it too

// The lock file, opened without following a link and without blocking on
// something that is not a file; -1 when there is none to be had.
int open_lock_file() {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = open(kFolderLockFile, O_RDWR | O_CREAT | kFlags, kLockFileMode);
  // Another player's lock file in a folder we may read: a read-only open
  // locks as well.
  if (fd < 0) fd = open(kFolderLockFile, O_RDONLY | kFlags);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void remove_held_folder_lock_file() {
  if (!lock_file_held) return;
  const int saved_errno = errno;
  unlink(kFolderLockFile);
  lock_file_held = 0;
  errno = saved_errno;
}

FolderLockResult FolderLock::acquire() {
  if (held()) return FolderLockResult::kTaken;
  while (true) {
    const int fd = open_lock_file();
    if (fd < 0) return FolderLockResult::kUnavailable;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      close(fd);
      if (error == EWOULDBLOCK) return FolderLockResult::kBusy;
      if (error == EINTR) continue;
      return FolderLockResult::kUnavailable;
    }
    // The holder before us removes the file as it lets go: a lock taken
    // on a file that is no longer there locks nothing, so we try again.
    struct stat locked {}, there {};
    if (fstat(fd, &locked) == 0 && lstat(kFolderLockFile, &there) == 0 &&
        locked.st_dev == there.st_dev && locked.st_ino == there.st_ino) {
      fd_ = fd;
      lock_file_held = 1;
      return FolderLockResult::kTaken;
    }
    close(fd);
  }
}

void FolderLock::release() {
  if (fd_ < 0) return;
  // Removed while still held, so that nobody locks it in between; a hub
  // that is killed leaves the file, but no lock on it.
  lock_file_held = 0;
  unlink(kFolderLockFile);
  close(fd_);
  fd_ = -1;
}

}  // namespace gearfray
