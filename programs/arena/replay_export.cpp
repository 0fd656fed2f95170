/*
 * Loads one replay file and writes the asciicast and the page a ReplayExport asks for, the
 * asciicast first, stopping at the first failure with a message that names the file concerned. If
 * the page fails, the asciicast may already be written.
 */
#include "programs/arena/replay_export.h"

#include <cerrno>
#include <cstring>
#include <variant>

#include "files/ordinary_file.h"
#include "programs/arena/cast.h"
#include "programs/arena/page.h"
#include "replay/replay.h"

namespace gearfray::arena {

namespace {
// As much as a replay file is ever read of.
constexpr std::size_t kMostReplayBytes = 64u << 20;
}  // namespace

std::string export_replay(const ReplayExport& request) {
  const std::string& path = request.replay_file;
  // A file larger than kMostReplayBytes is refused as too large to be a replay instead of being
  // decoded.
  std::optional<std::string> bytes = files::read_file(path, kMostReplayBytes);
  // The reason text comes from errno as left by the failed read.
  if (!bytes) return "cannot read " + path + ": " + std::strerror(errno);
  if (bytes->size() > kMostReplayBytes) return "cannot play " + path + ": it is too large to be a replay";
  std::variant<Replay, ReplayProblem> loaded = decode_replay(*bytes);
  if (const ReplayProblem* problem = std::get_if<ReplayProblem>(&loaded)) return "cannot play " + path + ": " + problem->text;
  const Replay& replay = std::get<Replay>(loaded);
  if (!request.asciicast.empty() &&
      !files::write_file(request.asciicast, replay_cast(replay, request.ticks_per_frame))) {
    return "cannot write " + request.asciicast;
  }
  if (!request.html.empty()) {
    // The page is given the file's base name, whatever follows the last '/', together with the raw
    // bytes that were read.
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!files::write_file(request.html, replay_page(replay, *bytes, name, request.ticks_per_frame))) {
      return "cannot write " + request.html;
    }
  }
  // An empty string means every requested file was written.
  return {};
}

}  // namespace gearfray::arena
