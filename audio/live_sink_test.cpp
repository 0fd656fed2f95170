// The live sink against SDL's own stand-ins for a sound device, each run
// in a child process so that no SDL state or audio thread stays behind in
// the tests. None needs a sound device.
#include "audio/live_sink.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "audio/audio_test_support.h"
#include "audio/opl2.h"
#include "tests/support/scratch.h"

namespace gearfray {
namespace {

struct ChildResult {
  int status = -1;
  std::string standard_error;
};

// Runs `body` in a child process with standard error caught in a file.
ChildResult run_in_child(const std::string& scratch, const std::function<int()>& body) {
  std::string caught = scratch + "/stderr.txt";
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    int file = open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0 || dup2(file, STDERR_FILENO) < 0) _exit(99);
    int status = body();
    std::fflush(nullptr);
    _exit(status);
  }
  ChildResult result;
  int status = 0;
  waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(caught);
  result.standard_error.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return result;
}

TEST(LiveSink, NoDeviceMeansNoSinkAndNotAWordOnTheTerminal) {
  // ALSA with no configuration at all complains loudly unless told not to.
  ScratchDirectory dir;
  dir.put("empty.conf", "");
  ChildResult r = run_in_child(dir.path(), [&] {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("ALSA_CONFIG_PATH", (dir.path() + "/empty.conf").c_str(), 1);
    return open_live_sink() == nullptr ? 0 : 1;
  });
  EXPECT_EQ(r.status, 0) << "a sink opened without a device";
  EXPECT_EQ(r.standard_error, "");
}

TEST(LiveSink, PlaysAndClosesCleanlyOnADevice) {
  // SDL's dummy device takes the samples at the real pace and drops them.
  ScratchDirectory dir;
  ChildResult r = run_in_child(dir.path(), [] {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto sink = open_live_sink();
    if (!sink) return 2;
    std::chrono::steady_clock::duration in_sink{};
    // A tone on the chip's first channel, a register pair a millisecond,
    // with the speaker's tone in its middle.
    constexpr std::uint8_t kTone[] = {0x20, 0x00, 0x40, 0x0F, 0x60, 0xF0, 0x80, 0xFF, 0x23, 0x02,
                                      0x43, 0x0F, 0x63, 0xF0, 0x83, 0xF6, 0xA0, 0x66, 0xB0, 0x35};
    auto timed = [&](const std::function<void()>& signal, int then_ms) {
      auto started = std::chrono::steady_clock::now();
      signal();
      sink->paused(then_ms);
      in_sink += std::chrono::steady_clock::now() - started;
      std::this_thread::sleep_for(std::chrono::milliseconds(then_ms));
    };
    for (std::size_t i = 0; i + 1 < sizeof kTone; i += 2) {
      timed([&] {
        sink->port_write(opl2::kAddressPort, kTone[i]);
        sink->port_write(opl2::kDataPort, kTone[i + 1]);
      }, 1);
    }
    timed([&] { sink->speaker_on(1000); }, 10);
    timed([&] { sink->speaker_off(); }, 1);
    timed([&] {
      sink->port_write(opl2::kAddressPort, 0xB0);
      sink->port_write(opl2::kDataPort, 0x00);
    }, 1);
    // The signals only queue: the program's thread never waits for audio.
    if (in_sink > std::chrono::milliseconds(5)) return 3;
    sink.reset();
    return 0;
  });
  EXPECT_EQ(r.status, 0) << "2: no sink on the dummy device; 3: the front end was slowed";
  EXPECT_EQ(r.standard_error, "");
}

}  // namespace
}  // namespace gearfray
