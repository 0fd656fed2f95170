#include "match/folder_lock.h"

#include "platform/platform.h"
#include "sound/sound.h"

namespace gearfray {

PlayFolderLock::PlayFolderLock() {
  const FolderLockResult result = platform().lock_play_folder();
  taken_ = result == FolderLockResult::kTaken;
  if (taken_) return;
  platform().clear_screen();
  print("%s", result == FolderLockResult::kBusy ? kGameAlreadyRunning : kFolderNotLockable);
  beep();
  print("\nPress a key to continue.\n");
  platform().read_key();
}

PlayFolderLock::~PlayFolderLock() {
  if (taken_) platform().unlock_play_folder();
}

}  // namespace gearfray
