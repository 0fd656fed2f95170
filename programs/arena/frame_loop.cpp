#include "programs/arena/frame_loop.h"

#include <chrono>

namespace gearfray::arena {

void ShownEffects::flash(int place) {
  if (place >= 0 && place < static_cast<int>(flash_until_.size()))
    flash_until_[static_cast<std::size_t>(place)] = frame_ + kFlashFrames;
}

void ShownEffects::clear() {
  bursts_.clear();
  std::fill(flash_until_.begin(), flash_until_.end(), 0);
}

void ShownEffects::show_in(View& view) {
  std::erase_if(bursts_, [this](const Shown& shown) { return shown.until_frame <= frame_; });
  view.bursts.clear();
  for (const Shown& shown : bursts_) view.bursts.push_back(shown.burst);
  view.flashing.clear();
  for (std::size_t place = 0; place < flash_until_.size(); ++place) {
    if (flash_until_[place] > frame_) view.flashing.push_back(static_cast<int>(place));
  }
}

namespace {

using Clock = std::chrono::steady_clock;

class FrameLoop {
 public:
  FrameLoop(FramePlay& play, View view, int speed, KeySource& keys, const Output& output,
            MatchSound* sound)
      : play_(play),
        view_(std::move(view)),
        keys_(keys),
        output_(output),
        sound_(sound),
        effects_(play.robot_count()) {
    controls_.speed = std::clamp(speed, 0, kSpeedCount - 1);
  }

  int run();

 private:
  Layout layout_now() {
    ScreenSize size = keys_.screen_size().value_or(ScreenSize{kScreenColumns, kScreenRows});
    return layout_for(size, play_.robot_count());
  }
  void show(const Layout& layout);
  // How long this frame still has, from a deadline a frame on from the
  // last; one that fell more than a frame behind starts afresh.
  int wait_for_frame();
  void sound(const FrameSounds& sounds) {
    if (sound_ == nullptr) return;
    sound_->frame(sounds, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count());
  }
  // The ticks of one frame, and what they brought to the sound.
  void play_ticks(bool moving);
  int leave() {
    // Play that holds at its end told the sound so as it got there.
    if (play_.at_end_kind() != FramePlay::AtEnd::kHold) sound(FrameSounds{});
    return controls_.speed;
  }

  FramePlay& play_;
  View view_;
  KeySource& keys_;
  const Output& output_;
  MatchSound* sound_;
  FrameControls controls_;
  ShownEffects effects_;
  Frame shown_;  // the terminal starts blank
  const Clock::time_point start_ = Clock::now();
  Clock::time_point deadline_ = start_;
};

void FrameLoop::show(const Layout& layout) {
  view_.ticks_per_frame = kSpeeds[controls_.speed];
  effects_.show_in(view_);
  Frame wanted = play_.compose(view_, controls_.paused, layout);
  // A frame of no size differs from every other: all is sent afresh.
  if (keys_.take_redraw_request()) shown_ = Frame(ScreenSize{0, 0});
  std::string out = redraw(shown_, wanted);
  if (!out.empty()) output_(out);
  shown_ = std::move(wanted);
}

int FrameLoop::wait_for_frame() {
  deadline_ += std::chrono::milliseconds(kFrameMs);
  const Clock::time_point now = Clock::now();
  if (now > deadline_ + std::chrono::milliseconds(kFrameMs)) deadline_ = now;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now).count();
  return std::max(0, static_cast<int>(left));
}

void FrameLoop::play_ticks(bool moving) {
  FrameSounds sounds;
  for (int tick = 0; moving && tick < kSpeeds[controls_.speed] && !play_.at_end(); ++tick)
    play_.tick(effects_, sounds);
  if (moving && !play_.at_end()) sounds.driving = play_.driving();
  sound(sounds);
}

int FrameLoop::run() {
  const bool holds = play_.at_end_kind() == FramePlay::AtEnd::kHold;
  int held = 0;  // frames shown at the end
  while (true) {
    const bool ended = play_.at_end();
    // Every tone ends with the match.
    if (ended && holds && held == 0) sound(FrameSounds{});
    const Layout layout = layout_now();
    show(layout);
    // With the input ended nobody can leave a replay: its end stays as long
    // as a match's does, and then the viewer leaves by itself.
    if (ended && (holds || keys_.keys_ended()) && ++held > kFinalHoldFrames) return leave();
    const std::string typed = keys_.take_keys(wait_for_frame());
    switch (play_.take_keys(typed, keys_.stop_requested(), controls_, effects_)) {
      case FrameTurn::kGoOn: break;
      case FrameTurn::kLeave: return leave();
      case FrameTurn::kLastFrame:
        sound(FrameSounds{});
        show(layout_now());
        return controls_.speed;
    }
    effects_.next_frame();
    // Nothing moves in a held final frame, and the sound has had its end.
    if (ended && holds) continue;
    // A screen too small for the match holds it like a pause.
    play_ticks(!controls_.paused && layout.fits);
  }
}

}  // namespace

int play_frames(FramePlay& play, View view, int speed, KeySource& keys, const Output& output,
                MatchSound* sound) {
  return FrameLoop(play, std::move(view), speed, keys, output, sound).run();
}

}  // namespace gearfray::arena
