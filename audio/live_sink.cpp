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

// The few functions of SDL that live sound uses, looked up when sound is
// first asked for. SDL and the audio, display and codec libraries it brings
// with it (some fifty) are loaded only then, so a program that plays no
// live sound (fast, the compiler, the league's games) starts without them.
struct Sdl {
  decltype(&SDL_LogSetOutputFunction) log_set_output_function = nullptr;
  decltype(&SDL_SetHint) set_hint = nullptr;
  decltype(&SDL_InitSubSystem) init_sub_system = nullptr;
  decltype(&SDL_QuitSubSystem) quit_sub_system = nullptr;
  decltype(&SDL_OpenAudioDevice) open_audio_device = nullptr;
  decltype(&SDL_PauseAudioDevice) pause_audio_device = nullptr;
  decltype(&SDL_CloseAudioDevice) close_audio_device = nullptr;
};

template <typename Function>
bool find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// SDL's functions, or null when the library is not on the machine.
const Sdl* sdl() {
  static const Sdl* const loaded = []() -> const Sdl* {
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);  // kept for the process
    if (library == nullptr) return nullptr;
    static Sdl functions;
    bool all = find(library, "SDL_LogSetOutputFunction", functions.log_set_output_function) &&
               find(library, "SDL_SetHint", functions.set_hint) &&
               find(library, "SDL_InitSubSystem", functions.init_sub_system) &&
               find(library, "SDL_QuitSubSystem", functions.quit_sub_system) &&
               find(library, "SDL_OpenAudioDevice", functions.open_audio_device) &&
               find(library, "SDL_PauseAudioDevice", functions.pause_audio_device) &&
               find(library, "SDL_CloseAudioDevice", functions.close_audio_device);
    return all ? &functions : nullptr;
  }();
  return loaded;
}

class LiveSink final : public SoundSink {
 public:
  static std::unique_ptr<LiveSink> open() {
    quiet_alsa();
    const Sdl* sdl = gearfray::sdl();
    if (sdl == nullptr) return nullptr;
    sdl->log_set_output_function(ignore_sdl_log, nullptr);
    sdl->set_hint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl->set_hint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "gearfray");
    std::unique_ptr<LiveSink> sink(new LiveSink(*sdl));
    QuietStandardError quiet;
    if (sdl->init_sub_system(SDL_INIT_AUDIO) != 0) return nullptr;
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
    sink->device_ = sdl->open_audio_device(nullptr, 0, &wanted, &obtained, 0);
    if (sink->device_ == 0) return nullptr;
    sink->scheduler_ = std::make_unique<LiveScheduler>(
        static_cast<std::size_t>(obtained.samples) * kLatencyBlocks);
    sdl->pause_audio_device(sink->device_, 0);
    return sink;
  }

  ~LiveSink() override {
    QuietStandardError quiet;
    // Closing waits for the device's thread, which then touches nothing.
    if (device_ != 0) sdl_.close_audio_device(device_);
    if (initialised_) sdl_.quit_sub_system(SDL_INIT_AUDIO);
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
  explicit LiveSink(const Sdl& sdl) : sdl_(sdl) {}

  void push(const SoundEvent& event) {
    scheduler_->push(event, std::max(ahead_until_ns_, steady_nanoseconds()));
  }

  static void callback(void* self, Uint8* stream, int bytes) {
    auto* sink = static_cast<LiveSink*>(self);
    sink->scheduler_->fill(reinterpret_cast<std::int16_t*>(stream),
                           static_cast<std::size_t>(bytes) / sizeof(std::int16_t), steady_nanoseconds());
  }

  const Sdl& sdl_;
  bool initialised_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<LiveScheduler> scheduler_;
  // Where on the clock signals issued ahead of their time belong.
  std::int64_t ahead_until_ns_ = 0;
};

}  // namespace

std::unique_ptr<SoundSink> open_live_sink() { return LiveSink::open(); }

}  // namespace gearfray
