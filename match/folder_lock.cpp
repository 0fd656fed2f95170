/*
 * Takes the play folder's lock for one scope; when it is refused, tells busy apart from unlockable
 * on a cleared screen, beeps, and waits for a key.
 */
#include "match/folder_lock.h"

#include "platform/console.h"
#include "platform/play_folder.h"
#include "sound/sound.h"

namespace gearfray {

PlayFolderLock::PlayFolderLock(Console& console, PlayFolder& folder) : folder_(folder) {
  const FolderLockResult result = folder.lock_play_folder();
  taken_ = result == FolderLockResult::kTaken;
  if (taken_) return;
  console.clear_screen();
  console.print("%s", result == FolderLockResult::kBusy ? kGameAlreadyRunning : kFolderNotLockable);
  beep();
  console.print("\nPress a key to continue.\n");
  console.read_key();
}

PlayFolderLock::~PlayFolderLock() {
  // Unlocking only when taken leaves another hub's lock in place.
  if (taken_) folder_.unlock_play_folder();
}

}  // namespace gearfray
