// The replays of the play folder: one file per match in "replays/", named
// NNNNNNNN-YYYYMMDD-HHMMSS.gfr (a sequence number that grows by one with
// every match recorded here, then the time in UTC), so that they sort in
// the order of play. The newest few hundred are kept; older ones go as new
// ones come. Files of other names in the folder are never touched.
#ifndef GEARFRAY_REPLAY_REPLAY_FILES_H
#define GEARFRAY_REPLAY_REPLAY_FILES_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "replay/replay.h"

namespace gearfray::arena {

inline constexpr const char* kReplayFolder = "replays";
inline constexpr const char* kReplayExtension = ".gfr";
inline constexpr std::size_t kDefaultReplaysKept = 500;
inline constexpr const char* kReplaysKeptVariable = "GEARFRAY_REPLAYS_KEEP";

// How many replays to keep, from GEARFRAY_REPLAYS_KEEP: unset or empty the
// default; digits alone, a whole number (0: none is recorded); "all"
// (nullopt: none is removed). Anything else means nothing: the default,
// and a warning that says so.
struct ReplaysKept {
  std::optional<std::size_t> kept;
  std::string warning;
};
ReplaysKept read_replays_kept(const char* environment_value);
std::optional<std::size_t> replays_kept(const char* environment_value);

// The sequence number of a replay's file name (eight digits, more past
// 99999999), nullopt for another name.
std::optional<std::uint64_t> replay_sequence(const std::string& file_name);

struct SavedReplay {
  std::string name;     // "replays/...", empty when none was written
  std::string problem;  // why not, when one should have been
};
// Writes the replay as the next of the folder, made when missing, then
// removes the oldest beyond `kept`. A "replays" that is not an ordinary
// folder (a link, a file, a FIFO) is not used: no replay, and the problem.
// Matches that end at once each get a file of their own.
SavedReplay save_replay(const Replay& replay, std::optional<std::size_t> kept,
                        std::int64_t calendar_seconds);

// The replay in a file, or why it cannot be played (named by `path`).
std::variant<Replay, ReplayProblem> load_replay(const std::string& path);

}  // namespace gearfray::arena

#endif
