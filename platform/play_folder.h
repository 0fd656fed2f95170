// The play folder (the current directory): its files, found whatever the
// letter case of their names, and the lock that a hub holds on it while
// it plays.
#ifndef GEARFRAY_PLATFORM_PLAY_FOLDER_H
#define GEARFRAY_PLATFORM_PLAY_FOLDER_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/ordinary_file.h"
#include "platform/folder_lock.h"
#include "platform/text_file.h"

namespace gearfray {

class PlayFolder {
 public:
  virtual ~PlayFolder() = default;

  // --- Directory search ---
  // The ordinary files whose names match `pattern` ("*.rac") without
  // regard to letter case, in the order the directory yields them.
  virtual std::vector<std::string> find_files(std::string_view pattern) = 0;

  // --- Text files ---
  // nullptr when the file cannot be opened. Reading finds a file whatever
  // the letter case of its name; writing creates or truncates it.
  virtual std::unique_ptr<TextFile> open_read(std::string_view name) = 0;
  virtual std::unique_ptr<TextFile> open_write(std::string_view name) = 0;
  // The file of lines `name` (found whatever its letter case, created
  // when missing) for a series of appends, kept open from the first to the
  // last (files::LineAppender). Never nullptr: a file that cannot be
  // opened fails each append.
  virtual std::unique_ptr<AppendedFile> open_appending(std::string_view name) = 0;
  // The name under which an existing file is stored, whatever the letter
  // case of `name`; `name` itself when there is no such file. For naming
  // the file on a command line.
  virtual std::string stored_name(std::string_view name) = 0;
  // Removes every file of the folder named `name` whatever its letter
  // case; true when none is left (also when there was none).
  virtual bool remove_file(std::string_view name) = 0;
  // Removes the entry named exactly `name`, in no other letter case and
  // without a search of the folder (files::remove_exactly): for a file
  // removed at every game, whose case twins are already known to be gone.
  virtual files::Removal remove_exact(std::string_view name) = 0;

  // --- The lock ---
  // Takes the lock that a hub holds on the folder while it plays: kBusy
  // when another process holds it, kUnavailable when no lock can be had
  // there (nothing may be played then either). It is held until
  // unlock_play_folder() or the end of the program, however that comes.
  virtual FolderLockResult lock_play_folder() = 0;
  virtual void unlock_play_folder() = 0;
};

}  // namespace gearfray

#endif
