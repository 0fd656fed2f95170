#include "audio/live_sink.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "audio/live_scheduler.h"

namespace gearfray {

namespace {

// About 11 ms a block; with two blocks of scheduling latency (21 ms) and
// the device's own buffering the sound follows the program by some 30-50 ms.
constexpr int kBlockFrames = 512;
constexpr int kLatencyBlocks = 2;

std::int64_t steady_nanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// While it lives, whatever a sound library writes to standard error goes
// nowhere: looking for a device that is not there makes some of them talk.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

// ALSA reports its errors on standard error through a handler of its own,
// also later from the device's thread; when the library is on the machine
// it gets a handler that says nothing, before SDL loads it.
extern "C" void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

void quiet_alsa() {
  static void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);  // kept for the process
  if (alsa == nullptr) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(ignore_alsa_error);
  }
}

void ignore_sdl_log(void*, int, SDL_LogPriority, const char*) {}

class LiveSink final : public SoundSink {
 public:
  static std::unique_ptr<LiveSink> open() {
    quiet_alsa();
    SDL_LogSetOutputFunction(ignore_sdl_log, nullptr);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "gearfray");
    std::unique_ptr<LiveSink> sink(new LiveSink());
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    sink->initialised_ = true;
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBlockFrames;
    wanted.callback = &LiveSink::callback;
    wanted.userdata = sink.get();
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device wants, and
    // the stream keeps the one rate that all the timing counts in.
    sink->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (sink->device_ == 0) return nullptr;
    sink->scheduler_ = std::make_unique<LiveScheduler>(
        static_cast<std::size_t>(obtained.samples) * kLatencyBlocks);
    SDL_PauseAudioDevice(sink->device_, 0);
    return sink;
  }

  ~LiveSink() override {
    QuietStandardError quiet;
    // Closing waits for the device's thread, which then touches nothing.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void port_write(std::uint16_t port, std::uint8_t value) override {
    push({SoundEvent::Kind::kPortWrite, port, value});
  }
  void speaker_on(int hertz) override { push({SoundEvent::Kind::kSpeakerOn, 0, hertz}); }
  void speaker_off() override { push({SoundEvent::Kind::kSpeakerOff}); }
  // The pause has already passed on the clock that stamps the signals.
  void paused(int) override {}
  void ahead(int milliseconds) override {
    ahead_until_ns_ = std::max(ahead_until_ns_, steady_nanoseconds()) +
                      static_cast<std::int64_t>(milliseconds) * 1000000;
  }

 private:
  LiveSink() = default;

  void push(const SoundEvent& event) {
    scheduler_->push(event, std::max(ahead_until_ns_, steady_nanoseconds()));
  }

  static void callback(void* self, Uint8* stream, int bytes) {
    auto* sink = static_cast<LiveSink*>(self);
    sink->scheduler_->fill(reinterpret_cast<std::int16_t*>(stream),
                           static_cast<std::size_t>(bytes) / sizeof(std::int16_t), steady_nanoseconds());
  }

  bool initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<LiveScheduler> scheduler_;
  // Where on the clock signals issued ahead of their time belong.
  std::int64_t ahead_until_ns_ = 0;
};

}  // namespace

std::unique_ptr<SoundSink> open_live_sink() { return LiveSink::open(); }

}  // namespace gearfray
