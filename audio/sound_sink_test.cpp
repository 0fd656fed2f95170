/*
 * Tests configure_sound end to end: trace, WAV and DRO files in a scratch directory, the live sink
 * replaced by counting openers, refusal of bad values, and refusal of links and FIFOs as sound
 * files. Each device lives in its own scope, so its sinks are destroyed and their files completed
 * before the files are read back.
 */
#include "audio/sound_sink.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/scratch.h"

namespace gearfray {
namespace {

TEST(SoundConfiguration, TraceWritesOneLinePerSignal) {
  ScratchDirectory dir;
  {
    SoundDevice device;
    std::string error;
    ASSERT_TRUE(configure_sound("trace:" + dir.path() + "/t.log", device, error)) << error;
    device.port_write(0x388, 0x20);
    device.port_write(0x389, 0x0f);
    device.speaker_on(1000);
    device.paused(10);
    device.speaker_off();
  }
  // Hex without leading zeros: 0x0f is written as "f".
  EXPECT_EQ(dir.get("t.log"), "out 388 20\nout 389 f\nspeaker 1000\npause 10\nspeaker off\n");
}

// Stands in for the machine's sound device: counts the live sinks opened
// and the signals they get.
int live_opened = 0;
// Globals, because LiveSinkOpener is a plain function pointer that cannot carry state; each test
// resets them before use.
int live_signals = 0;
struct CountingSink final : SoundSink {
  void port_write(std::uint16_t, std::uint8_t) override { ++live_signals; }
  void speaker_on(int) override { ++live_signals; }
  void speaker_off() override { ++live_signals; }
  // Pauses are not counted, so live_signals counts only port writes and speaker signals.
  void paused(int) override {}
};
std::unique_ptr<SoundSink> device_present() {
  ++live_opened;
  return std::make_unique<CountingSink>();
}
std::unique_ptr<SoundSink> no_device() {
  ++live_opened;
  return nullptr;
}

TEST(SoundConfiguration, AutoPlaysLiveWhenADeviceOpensAndOffNever) {
  struct Case {
    std::string value;
    LiveSinkOpener opener;
    int opened, heard;
  };
  // "" means auto; "off,auto" still opens the device and "auto,auto" opens it once; with no_device
  // the opener is called but nothing hears anything.
  for (const Case& c : {Case{"", device_present, 1, 1}, Case{"auto", device_present, 1, 1},
                        Case{"auto", no_device, 1, 0}, Case{"off", device_present, 0, 0},
                        Case{"off,auto", device_present, 1, 1}, Case{"auto,auto", device_present, 1, 1}}) {
    live_opened = live_signals = 0;
    SoundDevice device;
    std::string error;
    ASSERT_TRUE(configure_sound(c.value, device, error, c.opener)) << c.value << ": " << error;
    // One signal, so `heard` is 1 exactly when a live sink was added.
    device.speaker_off();
    EXPECT_EQ(live_opened, c.opened) << c.value;
    EXPECT_EQ(live_signals, c.heard) << c.value;
  }
}

TEST(SoundConfiguration, EverySinkOfAListGetsEverySignal) {
  ScratchDirectory dir;
  std::string d = dir.path() + "/";
  {
    SoundDevice device;
    std::string error;
    // no_device keeps live playback out; the two trace sinks, fed the same signals, must end up
    // identical.
    ASSERT_TRUE(configure_sound("off,trace:" + d + "a,wav:" + d + "s.wav,dro:" + d + "s.dro,trace:" + d + "b",
                                device, error, no_device))
        << error;
    device.port_write(0x388, 0xB0);
    device.port_write(0x389, 0x20);
    device.speaker_off();
    device.paused(5);
    device.close();
    // close() has emptied the device, so this signal reaches no sink and the traces end at "pause
    // 5".
    device.speaker_on(1000);  // nothing is left to hear it
  }
  EXPECT_EQ(dir.get("a"), "out 388 b0\nout 389 20\nspeaker off\npause 5\n");
  EXPECT_EQ(dir.get("b"), dir.get("a"));
  // A 44-byte header plus 5 ms × 48 samples × 2 bytes = 524 bytes.
  EXPECT_EQ(dir.get("s.wav").value_or("").size(), 44u + 5 * 48 * 2);
  EXPECT_EQ(dir.get("s.dro").value_or("").substr(0, 8), "DBRAWOPL");
}

TEST(SoundConfiguration, BadValuesAreRefusedWithAReason) {
  // "off," fails on its empty second item; the nonexistent-directory paths fail when the file is
  // opened.
  for (const char* value : {"loud", "trace:", "wav:", "dro:", "auto,bogus", "wav", "live", "off,",
                           "trace:/nonexistent-dir/x", "wav:/nonexistent-dir/x.wav",
                           "dro:/nonexistent-dir/x.dro"}) {
    live_opened = 0;
    SoundDevice device;
    std::string error;
    EXPECT_FALSE(configure_sound(value, device, error, device_present)) << value;
    EXPECT_FALSE(error.empty()) << value;
    // A bad item stops parsing before the live opener is reached, even in "auto,bogus" where auto
    // comes first.
    EXPECT_EQ(live_opened, 0) << value << ": no device is opened for a bad list";
  }
}

// A sound file named in the environment is written only as an ordinary
// file: a link there (to a file the player keeps) or a FIFO is refused, and
// what the link points to stays as it was. A trace adds to a file of its
// own.
TEST(SoundConfiguration, SoundFilesAreNeverWrittenThroughALinkOrIntoAFifo) {
  ScratchDirectory dir;
  dir.put("precious", "kept\n");
  for (const char* kind : {"trace", "wav", "dro"}) {
    const std::string link = dir.path() + "/" + kind + ".link";
    std::filesystem::create_symlink(dir.path() + "/precious", link);
    const std::string fifo = dir.path() + "/" + kind + ".fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Both the link and the FIFO are tried for each of the three kinds, and the error must name
    // the path.
    for (const std::string& path : {link, fifo}) {
      SoundDevice device;
      std::string error;
      EXPECT_FALSE(configure_sound(std::string(kind) + ":" + path, device, error, device_present)) << path;
      EXPECT_NE(error.find(path), std::string::npos) << error;
    }
  }
  EXPECT_EQ(dir.get("precious"), "kept\n");
  // Content already there: the trace must add after it rather than replace it.
  dir.put("t.log", "out 388 1\n");
  {
    SoundDevice device;
    std::string error;
    ASSERT_TRUE(configure_sound("trace:" + dir.path() + "/t.log", device, error)) << error;
    device.speaker_off();
  }
  EXPECT_EQ(dir.get("t.log"), "out 388 1\nspeaker off\n");
}

}  // namespace
}  // namespace gearfray
