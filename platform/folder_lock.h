// The lock that a hub holds on its play folder while it plays, so that two
// hubs never play in one folder at once (their exchange files and reports
// would mix). It is an flock() on a hidden file of the folder, which is
// removed when the lock is let go: the system lets the lock go with the
// process however that ends, so a killed hub leaves no lock behind, and
// no companion program inherits it.
#ifndef GEARFRAY_PLATFORM_FOLDER_LOCK_H
#define GEARFRAY_PLATFORM_FOLDER_LOCK_H

namespace gearfray {

// The lock file, in the current directory. Its name begins with "." and
// so never comes up in the robot lists.
inline constexpr const char* kFolderLockFile = ".gearfray.lock";

// What came of trying to take the lock.
enum class FolderLockResult {
  kTaken,
  kBusy,         // another process holds it
  kUnavailable,  // the lock file is not an ordinary file, or cannot be opened
};

// For a signal handler that ends the program: removes the lock file of
// the lock this process holds, if any (the lock itself goes with the
// process). Async-signal-safe.
void remove_held_folder_lock_file();

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock() { release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock of the current directory. Where no lock can be had (the
  // name is a folder, a FIFO, a link or a device, or the file cannot be
  // made or opened) the folder is not safe to play in: kUnavailable.
  FolderLockResult acquire();
  void release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace gearfray

#endif
