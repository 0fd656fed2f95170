#include "sound/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "sound/fake_sound.h"

namespace gearfray {
namespace {

using Pairs = std::vector<std::pair<int, int>>;

// "01:20 02:00" as register/value pairs.
Pairs pairs(const std::string& text) {
  Pairs result;
  std::istringstream in(text);
  std::string pair;
  while (in >> pair) {
    result.emplace_back(std::stoi(pair.substr(0, 2), nullptr, 16), std::stoi(pair.substr(3), nullptr, 16));
  }
  return result;
}

// The register/value pairs that the recorded port writes make, checking
// that every address write is followed by its data write.
Pairs written_pairs(const FakeSoundHardware& fake) {
  Pairs result;
  auto writes = fake.port_writes();
  EXPECT_EQ(writes.size() % 2, 0u);
  for (std::size_t i = 0; i + 1 < writes.size(); i += 2) {
    EXPECT_EQ(writes[i].first, 0x388);
    EXPECT_EQ(writes[i + 1].first, 0x389);
    result.emplace_back(writes[i].second, writes[i + 1].second);
  }
  return result;
}

const std::string kCrash =
    "01:00 02:00 08:00 A6:60 A7:40 A8:F0 B6:08 B7:00 B8:01 BD:00 "
    "50:00 70:F0 90:05 30:00 51:00 71:F0 91:07 31:00 52:00 72:F0 92:06 32:81 "
    "53:00 73:F0 93:F3 33:81 54:09 74:F1 94:07 34:00 55:00 75:81 95:0B 35:00 "
    "C8:00 C7:0C C6:00 F0:00 F3:00 F1:00 F2:00 BD:3F";
const std::string kMoving[3] = {
    "01:20 02:00 08:00 20:50 40:05 60:F1 80:00 23:52 43:03 63:F1 83:00 A0:E0 B0:20 C0:08 "
    "E0:02 E3:03 00:00 00:00 00:00 00:00",
    "01:20 02:00 08:00 21:50 41:05 61:F1 81:00 24:52 44:03 64:F1 84:00 A1:E0 B1:20 C1:06 "
    "E1:02 E4:03 00:00 00:00 00:00 00:00",
    "01:20 02:00 08:00 22:50 42:06 62:F1 82:00 25:52 45:03 65:F1 85:00 A2:E0 B2:20 C2:0A "
    "E2:02 E5:03 00:00 00:00 00:00 00:00"};
const std::string kNonoise[3] = {"01:20 02:00 08:00 BD:00 B0:00 B3:00 A0:00 A3:00",
                                 "01:20 02:00 08:00 BD:00 B1:00 B4:00 A1:00 A4:00",
                                 "01:20 02:00 08:00 BD:00 B2:00 B5:00 A2:00 A5:00"};
const std::string kFired =
    "01:20 02:00 08:00 A6:80 B6:0D A7:70 A7:0D BD:00 50:00 70:F0 90:08 30:00 "
    "53:00 73:F0 93:78 33:00 54:00 74:F0 94:08 34:00 C6:00 C7:00 F3:00 BD:38";
const std::string kSmash =
    "01:00 02:00 08:00 A7:40 B7:0D BD:00 54:01 74:F0 94:06 34:00 C7:00 F5:02 BD:28";
const std::string kBeep =
    "01:20 02:00 08:00 20:00 40:0F 60:F0 80:FF 23:02 43:0F 63:F0 83:F6 A0:66 B0:35 "
    "A3:00 B3:34 C0:00 E0:00 E3:00";
const std::string kClose = " BD:00";

std::string bigcrash() {
  Pairs crash = pairs(kCrash);
  crash[12] = {0x90, 0x03};
  crash[18] = {0x52, 0x03};
  crash[26] = {0x54, 0x00};
  std::ostringstream text;
  for (auto [reg, value] : crash) {
    char pair[8];
    std::snprintf(pair, sizeof pair, "%02X:%02X ", reg, value);
    text << pair;
  }
  return text.str();
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override { soundOn = 1; }
  void TearDown() override { soundOn = 0; }
  FakeSoundScope fake;
};

// Each effect plays its whole table, as sizeof gives it: a table of the
// wrong size, or with a wrong byte, fails here. (A byte list of another
// length than its table's size does not compile: see sound.cpp.)
TEST_F(SoundTest, EveryEffectWritesItsTablePairByPair) {
  struct Case {
    const char* name;
    std::function<void()> play;
    std::string expected;
  } cases[] = {
      {"boom", boom, kCrash + kClose},
      {"bigboom", bigboom, bigcrash() + kClose},
      {"shoot", shoot, kFired + kClose},
      {"accident", accident, kSmash + kClose},
      {"go(0)", [] { go(0); }, kMoving[0]},
      {"go(1)", [] { go(1); }, kMoving[1]},
      {"go(3)", [] { go(3); }, kMoving[0]},
      {"go(5)", [] { go(5); }, kMoving[2]},
      {"Stop(0)", [] { Stop(0); }, kNonoise[0] + kClose},
      {"Stop(4)", [] { Stop(4); }, kNonoise[1] + kClose},
      {"Stop(5)", [] { Stop(5); }, kNonoise[2] + kClose},
      {"beep", beep, kBeep + " " + kNonoise[0] + kClose},
  };
  for (const auto& c : cases) {
    fake->events.clear();
    c.play();
    EXPECT_EQ(written_pairs(*fake), pairs(c.expected)) << c.name;
  }
}

TEST_F(SoundTest, EachPairIsAddressWaitDataPauseAndTheCloseHasNoPause) {
  const std::uint8_t run[] = {0xA0, 0x66};
  noise(run, 2, 1);
  using E = HardwareEvent;
  std::vector<HardwareEvent> expected = {
      {E::kPortWrite, 0x388, 0xA0}, {E::kIoWait},   {E::kPortWrite, 0x389, 0x66},
      {E::kPause, 1},               {E::kPortWrite, 0x388, 0xBD}, {E::kIoWait},
      {E::kPortWrite, 0x389, 0x00}, {E::kIoWait}};
  EXPECT_EQ(fake->events, expected);
}

TEST_F(SoundTest, BeepSoundsTheSpeakerBetweenTheTwoRuns) {
  beep();
  auto& events = fake->events;
  auto on = std::find_if(events.begin(), events.end(),
                         [](const HardwareEvent& e) { return e.kind == HardwareEvent::kSpeakerOn; });
  ASSERT_NE(on, events.end());
  EXPECT_EQ(on->a, 1000);
  // 18 pairs of Beep come before the tone: 36 writes.
  EXPECT_EQ(std::count_if(events.begin(), on,
                          [](const HardwareEvent& e) { return e.kind == HardwareEvent::kPortWrite; }),
            36);
  ASSERT_LE(on + 3, events.end());
  EXPECT_EQ(on[1], (HardwareEvent{HardwareEvent::kPause, 10}));
  EXPECT_EQ(on[2].kind, HardwareEvent::kSpeakerOff);
  // 26 pauses of 1 ms and the 10 ms tone.
  EXPECT_EQ(fake->elapsed_ms, 36);
  EXPECT_EQ(written_pairs(*fake).size(), 27u);
}

TEST_F(SoundTest, SoundOffLeavesOnlyTheSpeakerTone) {
  soundOn = 0;
  beep();
  boom();
  go(1);
  using E = HardwareEvent;
  EXPECT_EQ(fake->events, (std::vector<HardwareEvent>{{E::kSpeakerOn, 1000}, {E::kPause, 10}, {E::kSpeakerOff}}));
}

TEST_F(SoundTest, EmptyRunWritesOnlyTheCloseWhenAsked) {
  noise(Beep, 0, 0);
  EXPECT_TRUE(fake->events.empty());
  noise(Beep, 0, 1);
  EXPECT_EQ(written_pairs(*fake), pairs("BD:00"));
}

TEST_F(SoundTest, GoNeverTouchesTheRhythmRegisterAndShootNeverB7) {
  for (int id = 0; id < 3; ++id) go(id);
  for (auto [reg, value] : written_pairs(*fake)) EXPECT_NE(reg, 0xBD);
  fake->events.clear();
  shoot();
  for (auto [reg, value] : written_pairs(*fake)) EXPECT_NE(reg, 0xB7);
}

// No caller passes a negative id, and which variant one picks is not
// promised; but it plays one of the table's variants, never bytes from
// outside the table.
TEST_F(SoundTest, NegativeIdsStayInsideTheTables) {
  auto plays_a_variant = [&](const std::string (&variants)[3], const std::string& close) {
    const Pairs written = written_pairs(*fake);
    fake->events.clear();
    for (const std::string& variant : variants) {
      if (written == pairs(variant + close)) return true;
    }
    return false;
  };
  for (std::int16_t id : {-1, -2, -4, -32768}) {
    go(id);
    EXPECT_TRUE(plays_a_variant(kMoving, "")) << "go(" << id << ")";
    Stop(id);
    EXPECT_TRUE(plays_a_variant(kNonoise, kClose)) << "Stop(" << id << ")";
  }
}

}  // namespace
}  // namespace gearfray

namespace gearfray {
namespace {

// A scope puts back the hardware it found, so one fake inside another
// leaves the outer one installed, and the effects reach only the innermost.
TEST(FakeSoundScope, PutsBackTheHardwareItFound) {
  soundOn = 1;
  FakeSoundScope outer;
  {
    FakeSoundScope inner;
    beep();
    EXPECT_EQ(inner->beeps(), 1);
  }
  beep();
  EXPECT_EQ(outer->beeps(), 1);
  soundOn = 0;
}

}  // namespace
}  // namespace gearfray
