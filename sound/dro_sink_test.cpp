/*
 * Checks the DRO capture sink by replaying one recorded beep into it, then parsing the file back
 * with read_capture into a Capture holding header fields and a decoded stream. The first test
 * compares that stream with one rebuilt from the same events. The second test has the standalone
 * player render the capture and compares its tone's timing and pitch with the WAV sink's render of
 * the same writes.
 */
#include "audio/dro_sink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "audio/audio_test_support.h"
#include "sound/render_test_support.h"
#include "tests/support/scratch.h"
#include "audio/opl2.h"
#include "audio/wav_sink.h"

namespace gearfray {
namespace {

using namespace audio_test;

// A capture read back: what it says it holds and what it plays.
struct Capture {
  std::string signature;
  int major = -1, minor = -1, hardware = -1, format = -1, compression = -1;
  std::uint32_t pairs = 0, length_ms = 0;
  std::vector<std::uint8_t> codemap;
  // Each register write as {reg, value}, each delay as {-1, ms}.
  std::vector<std::pair<int, int>> stream;
  std::uint32_t stream_pairs = 0;
};

// Reads little-endian fields at fixed offsets; d.at throws if the file is shorter than an offset
// read, so a truncated capture fails the test instead of reading past the end.
Capture read_capture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(d.at(at)); };
  auto u16 = [&](std::size_t at) { return byte(at) | byte(at + 1) << 8; };
  auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16); };
  Capture c;
  c.signature = d.substr(0, 8);
  c.major = u16(8);
  c.minor = u16(10);
  c.pairs = u32(12);
  c.length_ms = u32(16);
  c.hardware = byte(20);
  c.format = byte(21);
  c.compression = byte(22);
  // The header names which two codes mean a delay and how many codemap entries follow at 26.
  int short_delay = byte(23), long_delay = byte(24), codes = byte(25);
  for (int i = 0; i < codes; ++i) c.codemap.push_back(byte(26 + i));
  // Every later byte pair is one entry; an odd trailing byte is ignored.
  for (std::size_t at = 26 + codes; at + 1 < d.size(); at += 2, ++c.stream_pairs) {
    int code = byte(at), value = byte(at + 1);
    if (code == short_delay) {
      // Short delays encode value+1 ms, so 184 ms is stored as 183.
      c.stream.push_back({-1, value + 1});
    } else if (code == long_delay) {
      // Long delays count units of 256 ms, so 2816 ms is stored as 10.
      c.stream.push_back({-1, (value + 1) * 256});
    } else {
      // The code's high bit is masked off before it indexes the codemap.
      c.stream.push_back({c.codemap.at(code & 0x7F), value});
    }
  }
  return c;
}

TEST(DroCapture, RecordsTheSoundRegistersWithTheirDelays) {
  ScratchDirectory dir;
  std::vector<HardwareEvent> events = beep_events();
  {
    // The sink is destroyed when this block ends, and the file is read back only after that.
    std::string error;
    auto sink = DroSink::open(dir.path() + "/beep.dro", error);
    ASSERT_TRUE(sink) << error;
    replay(events, *sink);
    sink->paused(3000);  // one long delay and one short
    // A write after the 3000 ms pause, so that pause appears in the stream before {0x01, 0x00}.
    sink->port_write(opl2::kAddressPort, 0x01);
    sink->port_write(opl2::kDataPort, 0x00);
  }
  Capture c = read_capture(dir.path() + "/beep.dro");
  EXPECT_EQ(c.signature, "DBRAWOPL");
  EXPECT_EQ(c.major, 2);
  EXPECT_EQ(c.minor, 0);
  EXPECT_EQ(c.hardware, 0) << "OPL2";
  EXPECT_EQ(c.format, 0);
  EXPECT_EQ(c.compression, 0);
  // The header's pair count must match the pairs actually found.
  EXPECT_EQ(c.pairs, c.stream_pairs);
  // 36 ms is the beep's 26 one-millisecond pauses plus its 10 ms speaker tone.
  EXPECT_EQ(c.length_ms, 36u + 3000u);
  for (std::uint8_t timer : {opl2::kTimer1Register, opl2::kTimer2Register, opl2::kTimerControlRegister,
                             std::uint8_t{0x00}}) {
    EXPECT_EQ(std::count(c.codemap.begin(), c.codemap.end(), timer), 0) << int(timer);
  }

  // What the capture should hold: the beep's writes less the timer preset,
  // each run of pauses as one delay.
  std::vector<std::pair<int, int>> expected;
  int selected = 0, pending = 0;
  // Flushes the pauses gathered since the last register write as one delay; with none gathered it
  // adds nothing.
  auto delay = [&] {
    if (pending > 0) expected.push_back({-1, pending});
    pending = 0;
  };
  for (const HardwareEvent& e : events) {
    // Speaker events are skipped, so the tone's 10 ms merges with the 1 ms pauses around it.
    if (e.kind == HardwareEvent::kPause) pending += e.a;
    if (e.kind != HardwareEvent::kPortWrite) continue;
    if (e.a == opl2::kAddressPort) selected = e.b;
    // Data writes count under the most recently selected register; Timer 1 writes are expected to
    // be dropped.
    if (e.a == opl2::kDataPort && selected != opl2::kTimer1Register) {
      delay();
      expected.push_back({selected, e.b});
    }
  }
  // Drops anything still counted, so the 3000 ms pause below is expected on its own.
  pending = 0;
  // 3000 ms splits as 11 × 256 = 2816 in a long delay plus 184 in a short one.
  expected.push_back({-1, 11 * 256});
  expected.push_back({-1, 3000 - 11 * 256});
  expected.push_back({0x01, 0x00});
  EXPECT_EQ(c.stream, expected);
}

TEST(DroCapture, StandardPlayerRendersTheSameToneAtTheSameTime) {
  // Skips when adplay is not found on the path.
  if (std::system("command -v adplay >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "skipped: adplay (Debian package adplay) is not installed";
  }
  ScratchDirectory dir;
  std::string d = dir.path() + "/";
  {
    // The chip's part of one beep, as both a capture and our own render.
    std::string error;
    auto dro = DroSink::open(d + "beep.dro", error);
    auto wav = WavSink::open(d + "ours.wav", error);
    ASSERT_TRUE(dro && wav) << error;
    for (SoundSink* sink : {static_cast<SoundSink*>(dro.get()), static_cast<SoundSink*>(wav.get())}) {
      // The speaker is left out because the capture holds only the chip's writes.
      replay(beep_events(), *sink, /*speaker=*/false);
      sink->paused(100);
      // A last write, so the player plays the delay before it.
      sink->port_write(opl2::kAddressPort, opl2::kRhythmRegister);
      sink->port_write(opl2::kDataPort, 0x00);
    }
  }
  std::string command = "adplay -O disk -d '" + d + "theirs.wav' -e satoh -f " + std::to_string(kSampleRate) +
                        " --mono --16bit -o -q '" + d + "beep.dro' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  auto ours = read_wav(d + "ours.wav");
  auto theirs = read_wav(d + "theirs.wav");
  ASSERT_TRUE(ours && theirs);
  ASSERT_EQ(theirs->rate, kSampleRate);

  std::vector<double> our_loudness = loudness_per_ms(ours->samples, ours->rate);
  std::vector<double> their_loudness = loudness_per_ms(theirs->samples, theirs->rate);
  double our_peak = *std::max_element(our_loudness.begin(), our_loudness.end());
  double their_peak = *std::max_element(their_loudness.begin(), their_loudness.end());
  // Guards the comparisons below against a silent render.
  ASSERT_GT(their_peak, 100) << "the player made no sound";
  // A loud span is where loudness reaches a tenth of its peak; both ends must agree within 1 ms.
  Span our_span = loud_span(our_loudness, our_peak / 10);
  Span their_span = loud_span(their_loudness, their_peak / 10);
  EXPECT_NEAR(static_cast<double>(their_span.begin), static_cast<double>(our_span.begin), 1);
  EXPECT_NEAR(static_cast<double>(their_span.end), static_cast<double>(our_span.end), 1);

  // The first sample above a twentieth of the peak must fall within one millisecond's samples.
  auto our_start = first_sample_above(ours->samples, 0, static_cast<int>(our_peak / 20));
  auto their_start = first_sample_above(theirs->samples, 0, static_cast<int>(their_peak / 20));
  ASSERT_TRUE(our_start && their_start);
  EXPECT_NEAR(static_cast<double>(*their_start), static_cast<double>(*our_start), kSamplesPerMs);

  // Our loud span in milliseconds, turned into sample indices; the strongest frequency between 100
  // and 3000 Hz must agree within 3 Hz.
  std::size_t begin = our_span.begin * kSamplesPerMs, end = our_span.end * kSamplesPerMs;
  EXPECT_NEAR(strongest_frequency(theirs->samples, begin, end, kSampleRate, 100, 3000),
              strongest_frequency(ours->samples, begin, end, kSampleRate, 100, 3000), 3);
}

}  // namespace
}  // namespace gearfray
