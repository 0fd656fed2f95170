#include "sound/sound_output.h"

#include <chrono>

namespace gearfray {

void SoundOutput::io_wait() {
  // The chip needs 3.3 microseconds after an address write; an emulated
  // chip needs none, but the pace stays that of the hardware.
  auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(4);
  while (std::chrono::steady_clock::now() < until) {
  }
}

}  // namespace gearfray
