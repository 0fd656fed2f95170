/*
 * Lists, creates and removes files relative to an already opened folder descriptor, so that each
 * name is looked up inside that one folder. open_folder yields the descriptor, and the other three
 * calls take it as their first argument. The caller keeps ownership of that descriptor and closes
 * it. Only ordinary files are listed, and a new file is made only under a name that is still free.
 */
#include "files/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace gearfray::files {

int open_folder(const char* name) { return open(name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }

std::vector<std::string> ordinary_files_in(int folder) {
  std::vector<std::string> found;
  // fdopendir takes over the descriptor it is given, and closedir closes it, so it is handed a
  // duplicate and the caller's folder stays open.
  const int listing = dup(folder);
  if (listing < 0) return found;
  DIR* dir = fdopendir(listing);
  if (dir == nullptr) {
    close(listing);
    return found;
  }
  // The copy shares the folder's place with the one it was made from.
  rewinddir(dir);
  while (const dirent* entry = readdir(dir)) {
    struct stat status{};
    // AT_SYMLINK_NOFOLLOW checks the entry itself, so a link to an ordinary file is left out, as
    // are "." and "..".
    if (fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode))
      found.emplace_back(entry->d_name);
  }
  closedir(dir);
  return found;
}

NewFile write_new_file(int folder, const std::string& name, const std::string& bytes) {
  // O_EXCL makes creation fail with EEXIST when the name is already taken, so an existing file is
  // never written over.
  const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? NewFile::kTaken : NewFile::kFailed;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  const bool closed = close(fd) == 0;
  if (done == bytes.size() && closed) return NewFile::kWritten;
  // A short write or a failed close removes the partial file, so that only a whole file remains
  // under the name.
  unlinkat(folder, name.c_str(), 0);
  return NewFile::kFailed;
}

bool remove_in(int folder, const std::string& name) { return unlinkat(folder, name.c_str(), 0) == 0; }

}  // namespace gearfray::files
