#include "sound/sound_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/opl2.h"

namespace gearfray {
namespace {

// A sink that writes down what reaches it, one line a signal.
class WrittenDown final : public SoundSink {
 public:
  std::vector<std::string> lines;
  void port_write(std::uint16_t port, std::uint8_t value) override {
    lines.push_back("port " + std::to_string(port) + " " + std::to_string(value));
  }
  void speaker_on(int hertz) override { lines.push_back("speaker " + std::to_string(hertz)); }
  void speaker_off() override { lines.push_back("speaker off"); }
  void paused(int milliseconds) override { lines.push_back("sink paused " + std::to_string(milliseconds)); }
};

// The effects reach the sink as they are played; their pauses are the
// program's (here written down beside the sink's lines), not the sink's
// own, which learns of time from the program's clock.
TEST(SoundOutput, TheEffectsGoStraightToTheSinkAndPauseAsTheProgramPauses) {
  WrittenDown sink;
  SoundOutput output(sink, [&sink](int ms) { sink.lines.push_back("program paused " + std::to_string(ms)); });
  SoundHardware* before = set_sound_hardware(&output);
  soundOn = 1;
  const std::uint8_t run[] = {0xA0, 0x66};
  noise(run, 2, 1);
  beep();
  soundOn = 0;
  EXPECT_EQ(set_sound_hardware(before), &output);

  const std::vector<std::string> first = {"port 904 160", "port 905 102", "program paused 1",
                                          "port 904 189", "port 905 0"};
  ASSERT_GE(sink.lines.size(), first.size());
  EXPECT_EQ(std::vector<std::string>(sink.lines.begin(), sink.lines.begin() + 5), first);
  auto tone = std::find(sink.lines.begin(), sink.lines.end(), "speaker 1000");
  ASSERT_NE(tone, sink.lines.end());
  ASSERT_LE(tone + 3, sink.lines.end());
  EXPECT_EQ(tone[1], "program paused 10");
  EXPECT_EQ(tone[2], "speaker off");
  EXPECT_EQ(std::count_if(sink.lines.begin(), sink.lines.end(),
                          [](const std::string& line) { return line.starts_with("sink paused"); }),
            0);
}

// With no hardware installed, the effects go nowhere.
TEST(SoundOutput, NothingIsPlayedWhereNoHardwareIsInstalled) {
  WrittenDown sink;
  {
    SoundOutput output(sink, [](int) {});
    SoundHardware* before = set_sound_hardware(&output);
    set_sound_hardware(nullptr);
    soundOn = 1;
    beep();
    boom();
    soundOn = 0;
    set_sound_hardware(before);
  }
  EXPECT_TRUE(sink.lines.empty());
}

}  // namespace
}  // namespace gearfray
