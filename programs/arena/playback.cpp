/*
 * Turns the viewer's key bytes into commands and plays a Replay through play_frames.
 * decode_viewer_keys maps single keys and Esc sequences to commands. ViewerInput adds a mode,
 * begun by g, in which digits are typed into a tick to jump to, and that number survives across
 * calls. ReplayPlay moves one index over the records: one record per tick, or straight to any
 * record on a jump, rebuilding the shown record through a ReplayCursor. play_back returns the
 * index the viewer left at.
 */
#include "programs/arena/playback.h"

#include <algorithm>

#include "programs/arena/frame_loop.h"
#include "programs/arena/screen.h"

namespace gearfray::arena {
namespace {

constexpr char kEscape = '\x1b';

// The command of an escape sequence's final byte (and its parameter, for
// the keys that send "Esc [ n ~").
std::optional<ViewerCommand> sequence_command(char final_byte, std::string_view parameters) {
  switch (final_byte) {
    case 'C': return ViewerCommand::kStepOn;
    case 'D': return ViewerCommand::kStepBack;
    case 'F': return ViewerCommand::kToEnd;
    case 'H': return ViewerCommand::kToStart;
    case '~':
      if (parameters == "4" || parameters == "8") return ViewerCommand::kToEnd;
      if (parameters == "1" || parameters == "7") return ViewerCommand::kToStart;
      return std::nullopt;
    default: return std::nullopt;
  }
}

}  // namespace

std::vector<ViewerCommand> decode_viewer_keys(std::string_view bytes) {
  std::vector<ViewerCommand> commands;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const char key = bytes[at];
    if (key == kEscape) {
      // Esc starts a sequence only when followed by [ or O. Otherwise, including Esc as the last
      // byte, it is a lone Esc and means leave.
      const bool sequence = at + 1 < bytes.size() && (bytes[at + 1] == '[' || bytes[at + 1] == 'O');
      if (!sequence) {
        commands.push_back(ViewerCommand::kLeave);
        continue;
      }
      const std::size_t start = at + 2;
      at = start;
      while (at < bytes.size() && !(bytes[at] >= '@' && bytes[at] <= '~')) ++at;
      // A sequence cut off at the end of the bytes gives no command, and the outer loop then ends.
      if (at < bytes.size()) {
        if (auto command = sequence_command(bytes[at], bytes.substr(start, at - start)))
          commands.push_back(*command);
      }
      continue;
    }
    switch (key) {
      case 'q':
      case 'Q': commands.push_back(ViewerCommand::kLeave); break;
      case ' ': commands.push_back(ViewerCommand::kPause); break;
      case '+':
      case '=': commands.push_back(ViewerCommand::kFaster); break;
      case '-':
      case '_': commands.push_back(ViewerCommand::kSlower); break;
      case '.':
      case '>': commands.push_back(ViewerCommand::kStepOn); break;
      case ',':
      case '<': commands.push_back(ViewerCommand::kStepBack); break;
      case 'e':
      case 'E': commands.push_back(ViewerCommand::kToEnd); break;
      case 'b':
      case 'B': commands.push_back(ViewerCommand::kToStart); break;
      case 'n':
      case 'N': commands.push_back(ViewerCommand::kNextDestruction); break;
      case 'p':
      case 'P': commands.push_back(ViewerCommand::kPreviousDestruction); break;
      default: break;
    }
  }
  return commands;
}

namespace {

// Where an escape sequence that starts at `at` ends (one past its last
// byte); a lone Escape is one byte.
std::size_t sequence_end(std::string_view bytes, std::size_t at) {
  // The same sequence rule as in decode_viewer_keys, so both agree on where a sequence stops.
  if (at + 1 >= bytes.size() || (bytes[at + 1] != '[' && bytes[at + 1] != 'O')) return at + 1;
  std::size_t end = at + 2;
  while (end < bytes.size() && !(bytes[end] >= '@' && bytes[end] <= '~')) ++end;
  // An unfinished sequence ends at the end of the bytes.
  return std::min(end + 1, bytes.size());
}

// The first g at or after `at` that is a key of its own, not a byte of an
// escape sequence; npos when there is none.
std::size_t find_go_key(std::string_view bytes, std::size_t at) {
  // Whole sequences are skipped, so the final G of Esc [ G is not taken as the go key.
  while (at < bytes.size()) {
    if (bytes[at] == kEscape) {
      at = sequence_end(bytes, at);
    } else if (bytes[at] == 'g' || bytes[at] == 'G') {
      return at;
    } else {
      ++at;
    }
  }
  return std::string_view::npos;
}

// Digits beyond six are dropped, which also keeps std::stoi well within int.
constexpr std::size_t kMostTickDigits = 6;

}  // namespace

std::vector<ViewerAction> ViewerInput::take(std::string_view bytes) {
  std::vector<ViewerAction> actions;
  std::size_t at = 0;
  while (at < bytes.size()) {
    // While typing, digits add, Delete or Backspace removes one, Enter ends the number and Esc or
    // q cancels it; any other byte is ignored. Esc swallows its whole sequence, so an arrow
    // cancels only once.
    if (typing_) {
      const char key = bytes[at];
      if (key >= '0' && key <= '9') {
        if (typing_->size() < kMostTickDigits) *typing_ += key;
        ++at;
      } else if (key == '\x7f' || key == '\b') {
        if (!typing_->empty()) typing_->pop_back();
        ++at;
      } else if (key == '\r' || key == '\n') {
        // Enter with no digits just leaves typing, with no jump.
        if (!typing_->empty()) actions.push_back({ViewerCommand::kToTick, std::stoi(*typing_)});
        typing_.reset();
        ++at;
      } else if (key == kEscape || key == 'q' || key == 'Q') {
        typing_.reset();
        at = key == kEscape ? sequence_end(bytes, at) : at + 1;
      } else {
        ++at;  // nothing else means anything in a number
      }
      continue;
    }
    // Outside typing, the bytes before the next g are decoded as commands, then typing begins with
    // an empty number after the g. Because typing_ is kept, a number can arrive over several
    // calls.
    const std::size_t go = find_go_key(bytes, at);
    // min turns npos into the end of the bytes.
    const std::size_t end = std::min(go, bytes.size());
    for (ViewerCommand command : decode_viewer_keys(bytes.substr(at, end - at))) actions.push_back({command, 0});
    if (go == std::string_view::npos) break;
    typing_ = std::string();
    at = go + 1;
  }
  return actions;
}

namespace {

// A replay as it is viewed: its records rebuilt as play goes on, with one
// cursor moved a tick at a time and from the nearest key when the viewer
// jumps; it stays at its last record until the viewer leaves.
class ReplayPlay : public FramePlay {
 public:
  // last_ assumes at least one record, which play_back makes sure of. The walk visits every record
  // once, so destructions_ holds record indices in rising order, as the binary searches in act
  // need.
  explicit ReplayPlay(const Replay& replay)
      : replay_(replay), last_(replay.record_count() - 1), cursor_(replay) {
    // The records where a robot was destroyed, for n and p, and each
    // record's tick, for g.
    for (ReplayCursor walk(replay);; walk.next()) {
      record_ticks_.push_back(walk.record().tick);
      if (walk.record().destroyed) destructions_.push_back(walk.index());
      if (walk.index() == last_) break;
    }
  }

  std::size_t index() const { return index_; }

  int robot_count() const override { return static_cast<int>(replay_.entrants.size()); }
  AtEnd at_end_kind() const override { return AtEnd::kStay; }
  bool at_end() const override { return index_ == last_; }

  Frame compose(View& view, bool paused, const Layout& layout) override {
    const Scene scene = record_scene();
    // While a number is being typed, the keys line is replaced by the prompt, the digits so far
    // and a cursor mark.
    view.keys = input_.typing() ? kTickPrompt + *input_.typing() + "_" : std::string(kViewerKeys);
    if (at_end()) {
      view.phase = replay_.halted ? Phase::kHalted : Phase::kOver;
      // A halted replay ends on the halted phase with no outcome line.
      view.outcome = replay_.halted ? std::string() : outcome_line(scene);
    } else {
      view.phase = paused ? Phase::kPaused : Phase::kPlaying;
      view.outcome.clear();
    }
    return arena::compose(scene, view, layout);
  }

  FrameTurn take_keys(std::string_view typed, bool stop, FrameControls& controls,
                      ShownEffects& effects) override {
    for (const ViewerAction& action : input_.take(typed)) {
      // Leave returns at once, so any later actions in the same bytes are dropped.
      if (action.command == ViewerCommand::kLeave) return FrameTurn::kLeave;
      act(action, controls, effects);
    }
    return stop ? FrameTurn::kLeave : FrameTurn::kGoOn;
  }

  void tick(ShownEffects& effects, FrameSounds& sounds) override {
    // Moves one record on, then shows and sounds what the new record brought.
    ++index_;
    const ReplayTick& now = take_effects(effects);
    sounds.shot |= now.shot;
    sounds.burst |= !now.bursts.empty();
    sounds.destroyed |= now.destroyed;
    sounds.collision |= now.collision;
  }

  std::array<bool, kToneChannels> driving() override {
    std::array<bool, kToneChannels> tones{};
    const ReplayTick& now = record();
    // Tones go only to the first kToneChannels places, and only to those present, alive and moving
    // in the shown record.
    for (int place = 0; place < std::min(robot_count(), kToneChannels); ++place) {
      const ReplayRobot& robot = now.robots[static_cast<std::size_t>(place)];
      tones[static_cast<std::size_t>(place)] =
          replay_.entrants[static_cast<std::size_t>(place)].present && robot.alive && robot.moving;
    }
    return tones;
  }

 private:
  const ReplayTick& record() {
    // The cursor is moved only when a record is needed, and always to index_.
    cursor_.seek(index_);
    return cursor_.record();
  }
  Scene record_scene() {
    cursor_.seek(index_);
    return cursor_.scene();
  }
  // What the tick of the record shown now brought: its bursts and flashes.
  const ReplayTick& take_effects(ShownEffects& effects) {
    const ReplayTick& now = record();
    for (const SceneBurst& burst : now.bursts) effects.burst(burst);
    for (int place : now.hurt) effects.flash(place);
    return now;
  }
  void jump_to(std::size_t at, ShownEffects& effects) {
    // Clamps to the last record and drops the effects still shown, so bursts from the old position
    // do not linger; then shows the effects of the record jumped to.
    index_ = std::min(at, last_);
    effects.clear();
    take_effects(effects);
  }
  void act(const ViewerAction& action, FrameControls& controls, ShownEffects& effects);

  const Replay& replay_;
  const std::size_t last_;
  ReplayCursor cursor_;
  std::vector<std::size_t> destructions_;
  std::vector<int> record_ticks_;
  ViewerInput input_;
  std::size_t index_ = 0;
};

void ReplayPlay::act(const ViewerAction& action, FrameControls& controls, ShownEffects& effects) {
  switch (action.command) {
    case ViewerCommand::kLeave: break;
    case ViewerCommand::kPause: controls.paused = !controls.paused; break;
    case ViewerCommand::kFaster: controls.faster(); break;
    case ViewerCommand::kSlower: controls.slower(); break;
    case ViewerCommand::kStepOn:
      // Stepping pauses, so the step is not followed at once by play.
      controls.paused = true;
      if (index_ < last_) jump_to(index_ + 1, effects);
      break;
    case ViewerCommand::kStepBack:
      controls.paused = true;
      if (index_ > 0) jump_to(index_ - 1, effects);
      break;
    // Going to the end does not pause, unlike the other jumps.
    case ViewerCommand::kToEnd: jump_to(last_, effects); break;
    case ViewerCommand::kToStart:
      controls.paused = true;
      jump_to(0, effects);
      break;
    case ViewerCommand::kToTick: {
      controls.paused = true;
      // Jumps to the first record whose tick is at or past the one typed. A tick past every record
      // gives record_ticks_.size(), which jump_to clamps to the last record.
      auto found = std::lower_bound(record_ticks_.begin(), record_ticks_.end(), action.tick);
      jump_to(static_cast<std::size_t>(found - record_ticks_.begin()), effects);
      break;
    }
    case ViewerCommand::kNextDestruction: {
      // The first destruction strictly after the shown record; with none, nothing changes and the
      // pause state is kept.
      auto next = std::upper_bound(destructions_.begin(), destructions_.end(), index_);
      if (next != destructions_.end()) {
        controls.paused = true;
        jump_to(*next, effects);
      }
      break;
    }
    case ViewerCommand::kPreviousDestruction: {
      // lower_bound and then one back gives the last destruction strictly before the shown record.
      // Example: destructions {5, 12} at index 12 gives 5.
      auto next = std::lower_bound(destructions_.begin(), destructions_.end(), index_);
      if (next != destructions_.begin()) {
        controls.paused = true;
        jump_to(*std::prev(next), effects);
      }
      break;
    }
  }
}

}  // namespace

std::size_t play_back(const Replay& replay, KeySource& keys, const Output& output, MatchSound* sound) {
  // An empty replay is not shown at all.
  if (replay.record_count() == 0) return 0;
  View view;
  // The title appears only when the replay carries its place in a match set.
  if (replay.number) {
    view.title = "Match " + std::to_string(replay.number->number) + " of " +
                 std::to_string(replay.number->total);
  }
  view.seed = replay.base_seed;
  ReplayPlay play(replay);
  play_frames(play, std::move(view), kStartSpeed, keys, output, sound);
  // The index of the record shown when the viewer left.
  return play.index();
}

}  // namespace gearfray::arena
