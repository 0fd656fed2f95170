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

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock() { release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock of the current directory; false when another holds it.
  // Where no lock file can be had (a folder this user cannot write, with
  // no lock file in it) nobody else can take one either: true.
  bool acquire();
  void release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace gearfray

#endif
