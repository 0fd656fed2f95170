#include "match/folder_lock.h"

#include "platform/platform.h"
#include "sound/sound.h"

namespace gearfray {

PlayFolderLock::PlayFolderLock() : taken_(platform().lock_play_folder()) {
  if (taken_) return;
  platform().clear_screen();
  print("%s", kGameAlreadyRunning);
  beep();
  print("\nPress a key to continue.\n");
  platform().read_key();
}

PlayFolderLock::~PlayFolderLock() {
  if (taken_) platform().unlock_play_folder();
}

}  // namespace gearfray
