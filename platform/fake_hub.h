// A fake of every seam that the hub reaches the machine through, and the
// fake sound hardware installed, for a test that runs whole commands.
#ifndef GEARFRAY_PLATFORM_FAKE_HUB_H
#define GEARFRAY_PLATFORM_FAKE_HUB_H

#include "platform/fake_platform.h"
#include "sound/fake_sound.h"

namespace gearfray {

struct FakeHub {
  FakeConsole console;
  FakeCommandRunner commands;
  FakePlayFolder folder;
  FakeClock clock;
  FakeSoundScope sound;
};

}  // namespace gearfray

#endif
