/*
 * Checks that nested FakePlatformScope objects hand the sound platform back in order.
 */
#include "platform/fake_platform.h"

#include <gtest/gtest.h>

namespace gearfray {
namespace {

TEST(FakePlatformScope, PutsBackThePlatformInstalledBefore) {
  FakePlatformScope outer;
  {
    FakePlatformScope inner;
    platform().speaker_on(440);
    EXPECT_EQ(inner->beeps(), 1);
  }
  // The inner scope is gone, so only the outer fake records this.
  platform().speaker_on(880);
  EXPECT_EQ(outer->events, (std::vector<HardwareEvent>{{HardwareEvent::kSpeakerOn, 880}}));
}

}  // namespace
}  // namespace gearfray
