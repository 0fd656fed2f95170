// The play folder's lock, held while a match set or a tournament plays, so
// that a second hub in the same folder does not mix its exchange files and
// its report with ours.
#ifndef GEARFRAY_MATCH_FOLDER_LOCK_H
#define GEARFRAY_MATCH_FOLDER_LOCK_H

namespace gearfray {

class Console;
class PlayFolder;

inline constexpr char kGameAlreadyRunning[] = "A game is already running in this folder.\n";
inline constexpr char kFolderNotLockable[] =
    "This folder cannot be locked: .gearfray.lock is not an ordinary file\n"
    "or cannot be made here, so no game is played in it.\n";

// Takes the lock of `folder` for one scope. When another hub holds it, or
// no lock can be had, the player is told so on a cleared screen of
// `console`, with a beep, and a key ends the message.
class PlayFolderLock {
 public:
  PlayFolderLock(Console& console, PlayFolder& folder);
  ~PlayFolderLock();
  PlayFolderLock(const PlayFolderLock&) = delete;
  PlayFolderLock& operator=(const PlayFolderLock&) = delete;

  // False when another hub plays here or the folder cannot be locked:
  // nothing may be played.
  bool taken() const { return taken_; }

 private:
  PlayFolder& folder_;
  bool taken_;
};

}  // namespace gearfray

#endif
