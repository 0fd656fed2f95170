// One run of an arena program: the command line that names the robots, and
// the exchange with the arena through "message.dat" (number and total out,
// stop flag back) and "score.dat" (one score per robot back). The match set
// runs it once per match and the tournament once per game.
#ifndef GEARFRAY_MATCH_ARENA_RUN_H
#define GEARFRAY_MATCH_ARENA_RUN_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "files/exchange.h"
#include "match/leftover_file.h"

namespace gearfray {

class CommandRunner;
class Console;
class PlayFolder;

// The exchange files' names and contents are shared with the arena
// programs (files/exchange.h).
using files::kMessageFile;
using files::kScoreFile;

// Printed when an exchange file cannot be opened (and, by the tournament,
// when its report cannot be created).
inline constexpr char kErrorOpeningMessage[] = "Error opening message\n";
inline constexpr char kErrorGettingScores[] = "Error getting scores\n";

// The start of every arena command line: "fast " in fast mode, else "arena ".
std::string_view arena_program_word(bool fast);

// A picked name (a robot name and its one blank) as it goes on the command
// line: the robot name, quoted for the shell unless it is a plain word, and
// the blank. A name without the blank gets one.
std::string command_line_word(std::string_view picked_name);

// The whole command line: the program word, then the word of every picked
// name in play order, so that the line ends with a blank.
std::string arena_command_line(bool fast, std::span<const std::string> picked_names);

struct ArenaRunResult {
  bool ran = false;        // the command processor was started and ended
  std::int16_t stop = 0;   // non-zero: the operator halted play
};

// Carries out one run, with the exchange files of `folder`, the command
// run by `commands` and what goes wrong told on `console`:
//  0. removes any "score.dat" (of any letter case) that an earlier run
//     left, or empties it where it cannot be removed, so that an arena
//     that ends without writing one gives no scores; where it can be
//     neither, "score.dat" is not read after this run. A series of runs
//     passes its `old_scores` (of `folder`), which spares the later runs a search of
//     the folder (LeftoverFile); without one, the folder is searched;
//  1. writes `number` and `total` as "%d %d" into "message.dat" (when it
//     cannot be created: "Error opening message\n", and the run goes on);
//  2. clears the screen first when `clear_screen` is set;
//  3. runs `command_line` (with `variables`, "NAME=value", in its
//     environment); when the command processor cannot be started,
//     prints `failure_text` and ends the run: ran is false, nothing is
//     added and no stop flag is read;
//  4. reads one score from "score.dat" for each of `totals` (the running
//     totals of the robots on the command line, in command-line order) and
//     adds it, saturating at the 16-bit limits; a missing or unreadable
//     number adds nothing; a file that is missing, cannot be opened or
//     could not be cleared before the run prints "Error getting scores\n";
//  5. reads the stop flag from "message.dat": 0 when the file holds no
//     number; "Error opening message\n" and 0 when it cannot be opened.
ArenaRunResult arena_run(Console& console, CommandRunner& commands, PlayFolder& folder,
                         std::string_view command_line, std::int16_t number, std::int16_t total,
                         std::span<std::int16_t> totals, bool clear_screen,
                         std::string_view failure_text,
                         std::span<const std::string> variables = {},
                         LeftoverFile* old_scores = nullptr);

}  // namespace gearfray

#endif
