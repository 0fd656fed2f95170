/*
 * Turns the sound library's effects into timed scores by running them against a recording hardware
 * whose clock moves only on pauses. ArenaSound records every score once, when it is built. Each
 * frame queues its effects and tone changes end to end and passes the due signals to a SoundSink,
 * together with the time that has passed (paused) or lies ahead (ahead). finish then flushes what
 * is left. SoundSetup keeps the configured device and, when destroyed, finishes its sound before
 * closing the device.
 */
#include "programs/arena/arena_sound.h"

#include "sound/sound.h"

namespace gearfray::arena {
namespace {

// Takes down the effect's signals instead of playing them.
class Recorder final : public SoundHardware {
 public:
  Score score;
  void port_out(std::uint16_t port, std::uint8_t value) override {
    // now_ grows only through pause_ms, so each signal is stamped with the total pause before it,
    // and io_wait costs no time.
    score.push_back({now_, TimedSignal::Kind::kPort, port, value});
  }
  void io_wait() override {}
  void pause_ms(int milliseconds) override { now_ += milliseconds; }
  void speaker_on(int hertz) override { score.push_back({now_, TimedSignal::Kind::kSpeakerOn, 0, hertz}); }
  void speaker_off() override { score.push_back({now_, TimedSignal::Kind::kSpeakerOff}); }

 private:
  std::int64_t now_ = 0;
};

}  // namespace

Score score_of(const std::function<void()>& effect) {
  Recorder recorder;
  // soundOn is forced to 1 so effects record even while sound is off; it and the previous hardware
  // are put back afterwards.
  const std::int16_t was_on = soundOn;
  soundOn = 1;
  SoundHardware* before = set_sound_hardware(&recorder);
  effect();
  set_sound_hardware(before);
  soundOn = was_on;
  return recorder.score;
}

ArenaSound::ArenaSound(SoundSink& sink)
    : sink_(sink),
      shoot_(score_of(shoot)),
      boom_(score_of(boom)),
      bigboom_(score_of(bigboom)),
      accident_(score_of(accident)) {
  // go and Stop are recorded once per tone channel, so frame can queue them without calling the
  // library again.
  for (int channel = 0; channel < kToneChannels; ++channel) {
    const auto id = static_cast<std::int16_t>(channel);
    go_[static_cast<std::size_t>(channel)] = score_of([id] { go(id); });
    stop_[static_cast<std::size_t>(channel)] = score_of([id] { Stop(id); });
  }
}

void ArenaSound::queue(const Score& score, std::int64_t now, bool may_drop) {
  if (score.empty()) return;
  // A score begins where the queue ends and never before now: with queue_end_ 120 and now 100 it
  // starts at 120, a lag of 20; a droppable score lagging more than kMostLagMs is skipped whole.
  const std::int64_t start = std::max(now, queue_end_);
  if (may_drop && start - now > kMostLagMs) return;
  for (TimedSignal signal : score) {
    signal.ms += start;
    queued_.push_back(signal);
  }
  // One millisecond after its last write, as its own last pause says.
  queue_end_ = queued_.back().ms + 1;
}

void ArenaSound::issue(const TimedSignal& signal) {
  switch (signal.kind) {
    case TimedSignal::Kind::kPort:
      sink_.port_write(signal.port, static_cast<std::uint8_t>(signal.value));
      break;
    case TimedSignal::Kind::kSpeakerOn: sink_.speaker_on(signal.value); break;
    case TimedSignal::Kind::kSpeakerOff: sink_.speaker_off(); break;
  }
}

// Time up to `now` has passed (a pause); time after it is ahead.
void ArenaSound::issue_until(std::int64_t until, std::int64_t now) {
  while (!queued_.empty() && queued_.front().ms <= until) {
    const TimedSignal signal = queued_.front();
    queued_.pop_front();
    // The stretch up to now is reported as paused, and the rest up to the signal as ahead: with
    // told_ 90, now 100 and a signal at 105, this gives paused(10), then ahead(5), leaving told_
    // at 105.
    if (told_ < now && told_ < signal.ms) {
      const std::int64_t to = std::min(now, signal.ms);
      sink_.paused(static_cast<int>(to - told_));
      told_ = to;
    }
    if (signal.ms > told_) {
      sink_.ahead(static_cast<int>(signal.ms - told_));
      told_ = signal.ms;
    }
    issue(signal);
  }
  // Even with nothing due, time up to now is still reported as passed.
  if (told_ < now) {
    sink_.paused(static_cast<int>(now - told_));
    told_ = now;
  }
}

void ArenaSound::frame(const FrameSounds& sounds, std::int64_t ms) {
  // A robot's destruction is the bigger crash; it takes the place of a
  // burst in the same frame.
  if (sounds.destroyed) {
    queue(bigboom_, ms, true);
  } else if (sounds.burst) {
    queue(boom_, ms, true);
  }
  if (sounds.collision) queue(accident_, ms, true);
  if (sounds.shot) queue(shoot_, ms, true);
  for (std::size_t channel = 0; channel < tones_.size(); ++channel) {
    // A tone is queued only when its channel's driving state changes, and such tones are never
    // dropped, so each go is later matched by its stop.
    if (sounds.driving[channel] == tones_[channel]) continue;
    tones_[channel] = sounds.driving[channel];
    queue(tones_[channel] ? go_[channel] : stop_[channel], ms, false);
  }
  // Issued a frame ahead, so that live playback has them before their time.
  issue_until(ms + kFrameMs, ms);
}

void ArenaSound::finish() {
  // Time already told counts as now, so nothing here is a pause; what remains up to queue_end_ is
  // reported as ahead.
  const std::int64_t now = told_;
  issue_until(queue_end_, now);
  if (told_ < queue_end_) {
    sink_.ahead(static_cast<int>(queue_end_ - told_));
    told_ = queue_end_;
  }
}

std::unique_ptr<SoundSetup> SoundSetup::open(const char* choice, std::string& problem) {
  std::unique_ptr<SoundSetup> setup(new SoundSetup());
  std::string error;
  // A null choice counts as an empty string.
  if (!configure_sound(choice != nullptr ? choice : "", setup->device_, error)) {
    problem = "GEARFRAY_SOUND: " + error + "; the match is silent";
    return nullptr;
  }
  // When configuration succeeds but gives no device, nullptr comes back and problem is left unset.
  if (setup->device_.empty()) return nullptr;
  return setup;
}

SoundSetup::~SoundSetup() {
  sound_.finish();
  device_.close();
}

}  // namespace gearfray::arena
