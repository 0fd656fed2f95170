/*
 * Turns a replay into the frames the viewer shows untouched: each_frame moves a ReplayCursor
 * forward ticks_per_frame records a frame and calls back with the frame number, the record index,
 * its scene and a View. Bursts and hurt flashes are collected from every record the cursor passes,
 * including those a frame skips over, and kept for kBurstFrames or kFlashFrames frames counted
 * from the frame that first shows them. replay_title gives the panel heading only when the replay
 * carries a match number.
 */
#include "programs/arena/replay_frames.h"

#include <algorithm>
#include <vector>

#include "programs/arena/play.h"

namespace gearfray::arena {

std::string replay_title(const Replay& replay) {
  if (!replay.number) return {};
  return "Match " + std::to_string(replay.number->number) + " of " + std::to_string(replay.number->total);
}

void each_frame(const Replay& replay, int ticks_per_frame,
                const std::function<void(int, std::size_t, const Scene&, const View&)>& frame) {
  if (replay.record_count() == 0) return;
  const std::size_t last = replay.record_count() - 1;
  ReplayCursor cursor(replay);
  // A ticks_per_frame below 1 counts as 1 so every frame moves on; the View still shows the value
  // given.
  const std::size_t step = static_cast<std::size_t>(std::max(ticks_per_frame, 1));
  View view;
  view.title = replay_title(replay);
  view.seed = replay.base_seed;
  view.ticks_per_frame = ticks_per_frame;
  struct Shown {
    SceneBurst burst;
    int until;
  };
  std::vector<Shown> bursts;
  std::vector<int> flash_until(replay.entrants.size(), 0);
  // The cursor goes on a record at a time, and its record brings bursts
  // and flashes.
  auto take_effects = [&](int number) {
    cursor.next();
    const ReplayTick& tick = cursor.record();
    // A burst taken for frame n lives until n + kBurstFrames and is erased once the frame number
    // reaches that; with kBurstFrames 3 and n 5 it shows in frames 5, 6 and 7.
    for (const SceneBurst& burst : tick.bursts) bursts.push_back({burst, number + kBurstFrames});
    for (int place : tick.hurt) {
      if (place >= 0 && static_cast<std::size_t>(place) < flash_until.size())
        flash_until[static_cast<std::size_t>(place)] = number + kFlashFrames;
    }
  };
  std::size_t record = 0;
  for (int number = 0;; ++number) {
    const Scene scene = cursor.scene();
    const bool at_end = record == last;
    // Only the frame of the last record shows the end: halted, or over with the outcome line;
    // before it the phase is playing and no outcome shows.
    view.phase = at_end ? (replay.halted ? Phase::kHalted : Phase::kOver) : Phase::kPlaying;
    view.outcome = at_end && !replay.halted ? outcome_line(scene) : std::string();
    std::erase_if(bursts, [&](const Shown& b) { return b.until <= number; });
    view.bursts.clear();
    for (const Shown& b : bursts) view.bursts.push_back(b.burst);
    view.flashing.clear();
    for (std::size_t place = 0; place < flash_until.size(); ++place) {
      if (flash_until[place] > number) view.flashing.push_back(static_cast<int>(place));
    }
    frame(number, record, scene, view);
    if (at_end) return;
    // The step stops at the last record even when a whole step would pass it: with 10 records and
    // 4 ticks a frame the frames show records 0, 4, 8 and 9.
    for (std::size_t tick = 0; tick < step && record < last; ++tick) {
      ++record;
      take_effects(number + 1);
    }
  }
}

}  // namespace gearfray::arena
