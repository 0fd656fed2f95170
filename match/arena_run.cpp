#include "match/arena_run.h"

#include <memory>
#include <optional>

#include "platform/command_line.h"
#include "platform/command_runner.h"
#include "platform/console.h"
#include "platform/play_folder.h"
#include "platform/scan.h"

namespace gearfray {

namespace {

void write_message(Console& console, PlayFolder& folder, std::int16_t number, std::int16_t total) {
  std::unique_ptr<TextFile> message = folder.open_write(kMessageFile);
  if (!message) {
    console.write(kErrorOpeningMessage);
    return;
  }
  message->write(files::match_number_text(number, total));
  // Written but not kept (a full disk): the arena would find no number.
  if (!message->flush()) console.write(kErrorOpeningMessage);
}

// A "score.dat" that an earlier run left must not count for this one: it
// is removed before the run, or emptied where it cannot be removed (a
// folder where files can be written but not removed). false when it can be
// neither, so that whatever stands there after the run is not this run's.
bool clear_old_scores(PlayFolder& folder, LeftoverFile& old_scores) {
  if (old_scores.remove()) return true;
  return folder.open_write(kScoreFile) != nullptr;
}

void add_scores(Console& console, PlayFolder& folder, std::span<std::int16_t> totals,
                bool cleared, LeftoverFile& old_scores) {
  // An arena that ends without writing scores (killed, crashed, stopped at
  // the keyboard, or in a folder it cannot write) gives none for this run.
  std::unique_ptr<TextFile> scores = cleared ? folder.open_read(kScoreFile) : nullptr;
  if (cleared) old_scores.read(scores != nullptr);
  if (!scores) {
    console.write(kErrorGettingScores);
    return;
  }
  for (std::int16_t& robot_total : totals) {
    std::optional<int> score = scores->scan_int();
    if (!score) continue;  // nothing stands there: nothing is added
    // A score is a 16-bit number too; an out-of-range one counts as the
    // nearest limit, and the sum stops at the limits instead of wrapping.
    robot_total = saturate16(static_cast<long long>(robot_total) + saturate16(*score));
  }
}

std::int16_t read_stop_flag(Console& console, PlayFolder& folder) {
  std::unique_ptr<TextFile> message = folder.open_read(kMessageFile);
  if (!message) {
    console.write(kErrorOpeningMessage);
    return 0;
  }
  // Saturated, not cut to 16 bits, so no non-zero number turns into 0.
  std::optional<int> flag = message->scan_int();
  return flag ? saturate16(*flag) : 0;
}

}  // namespace

std::string_view arena_program_word(bool fast) { return fast ? "fast " : "arena "; }

std::string command_line_word(std::string_view picked_name) {
  if (!picked_name.empty() && picked_name.back() == ' ') picked_name.remove_suffix(1);
  return shell_word(picked_name) + " ";
}

std::string arena_command_line(bool fast, std::span<const std::string> picked_names) {
  std::string line(arena_program_word(fast));
  for (const std::string& name : picked_names) line += command_line_word(name);
  return line;
}

ArenaRunResult arena_run(Console& console, CommandRunner& commands, PlayFolder& folder,
                         std::string_view command_line, std::int16_t number, std::int16_t total,
                         std::span<std::int16_t> totals, bool clear_screen,
                         std::string_view failure_text,
                         std::span<const std::string> variables, LeftoverFile* old_scores) {
  ArenaRunResult result;
  LeftoverFile this_run_only(folder, kScoreFile);
  LeftoverFile& scores_left = old_scores ? *old_scores : this_run_only;
  const bool cleared = clear_old_scores(folder, scores_left);
  write_message(console, folder, number, total);
  if (clear_screen) console.clear_screen();
  if (commands.run_command_with(command_line, variables) != kCommandRan) {
    console.write(failure_text);
    return result;
  }
  result.ran = true;
  add_scores(console, folder, totals, cleared, scores_left);
  result.stop = read_stop_flag(console, folder);
  return result;
}

}  // namespace gearfray
