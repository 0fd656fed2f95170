#include "match/leftover_file.h"

#include "platform/play_folder.h"

namespace gearfray {

bool LeftoverFile::remove_any_case() {
  const bool gone = folder_.remove_file(name_);
  known_ = gone ? Known::kGone : Known::kNothing;
  return gone;
}

bool LeftoverFile::remove() {
  switch (known_) {
    case Known::kNothing:
      return remove_any_case();
    case Known::kGone:
      // No run since the last removal: nothing can have come.
      return true;
    case Known::kFound:
    case Known::kNotFound:
      break;
  }
  const files::Removal removal = folder_.remove_exact(name_);
  if (removal == files::Removal::kKept) return remove_any_case();
  // The read found a file, yet none stands under the exact name: the run
  // wrote it in another letter case.
  if (removal == files::Removal::kAbsent && known_ == Known::kFound) return remove_any_case();
  known_ = Known::kGone;
  return true;
}

void LeftoverFile::read(bool found) {
  // A read after a removal that failed tells nothing of the twins left.
  if (known_ == Known::kNothing) return;
  known_ = found ? Known::kFound : Known::kNotFound;
}

}  // namespace gearfray
