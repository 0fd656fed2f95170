/*
 * Tests configure_sound through the device it builds: a trace sink writes one line per signal,
 * while empty, "auto", "off" and comma lists are accepted and bad specs are refused with a reason.
 */
#include "platform/sound_sink.h"

#include <gtest/gtest.h>

#include "platform/fake_platform.h"

namespace gearfray {
namespace {

TEST(SoundConfiguration, TraceWritesOneLinePerSignal) {
  ScratchDirectory dir;
  {
    // The device sits in its own scope so its sinks are destroyed before the log is read; values
    // print as lowercase hex without leading zeros, e.g. 0x0f as "f".
    SoundDevice device;
    std::string error;
    ASSERT_TRUE(configure_sound("trace:" + dir.path() + "/t.log", device, error)) << error;
    device.port_write(0x388, 0x20);
    device.port_write(0x389, 0x0f);
    device.speaker_on(1000);
    device.paused(10);
    device.speaker_off();
  }
  EXPECT_EQ(dir.get("t.log"), "out 388 20\nout 389 f\nspeaker 1000\npause 10\nspeaker off\n");
}

TEST(SoundConfiguration, ListsAndSilentChoicesAreAccepted) {
  ScratchDirectory dir;
  for (std::string spec : {std::string(), std::string("auto"), std::string("off"), "off,trace:" + dir.path() + "/a,trace:" + dir.path() + "/b"}) {
    SoundDevice device;
    std::string error;
    EXPECT_TRUE(configure_sound(spec, device, error)) << spec << ": " << error;
  }
  SoundDevice both;
  std::string error;
  ASSERT_TRUE(configure_sound("trace:" + dir.path() + "/a,trace:" + dir.path() + "/b", both, error));
  // Reading "b" shows that the second sink of a list gets each signal too.
  both.speaker_off();
  EXPECT_EQ(dir.get("b"), "speaker off\n");
}

TEST(SoundConfiguration, BadValuesAreRefusedWithAReason) {
  // The last spec parses, but its file cannot be created, so the open failure is reported by
  // configure_sound itself.
  for (const char* spec : {"loud", "trace:", "auto,bogus", "trace:/nonexistent-dir/x"}) {
    SoundDevice device;
    std::string error;
    EXPECT_FALSE(configure_sound(spec, device, error)) << spec;
    EXPECT_FALSE(error.empty()) << spec;
  }
}

}  // namespace
}  // namespace gearfray
