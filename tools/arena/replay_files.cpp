/*
 * Keeps recorded replays in kReplayFolder and loads a replay file for play. Each file name carries
 * an eight-digit sequence number and a UTC time stamp. save_replay numbers each new file one past
 * the highest sequence found, writes it, then deletes the oldest numbered files beyond the number
 * to keep. Files whose names do not match the pattern are never counted or removed. replays_kept
 * turns the environment's setting into that number.
 */
#include "tools/arena/replay_files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "files/ordinary_file.h"

namespace gearfray::arena {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSequenceDigits = 8;
// NNNNNNNN-YYYYMMDD-HHMMSS.gfr
constexpr std::size_t kNameSize = kSequenceDigits + 1 + 8 + 1 + 6 + 4;
// load_replay refuses any file longer than this.
constexpr std::size_t kMaxReplayFile = 64u << 20;

// Precondition: from + count lies within text; replay_sequence checks the length first.
bool all_digits(const std::string& text, std::size_t from, std::size_t count) {
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                     text.begin() + static_cast<std::ptrdiff_t>(from + count),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// The replays of the folder by sequence number, oldest first.
std::vector<std::pair<std::uint64_t, std::string>> replays_in_folder() {
  std::vector<std::pair<std::uint64_t, std::string>> found;
  std::error_code error;
  // Errors end the scan quietly, so an unreadable folder looks empty and numbering starts again at
  // 1.
  for (fs::directory_iterator entry(kReplayFolder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (std::optional<std::uint64_t> sequence = replay_sequence(name)) found.emplace_back(*sequence, name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// gmtime_r gives UTC, and if it fails the stamp stays all zeros. Sequence 42 is padded to eight
// digits, 00000042.
std::string file_name(std::uint64_t sequence, std::int64_t calendar_seconds) {
  char stamp[32] = "00000000-000000";
  const std::time_t when = static_cast<std::time_t>(calendar_seconds);
  std::tm parts{};
  if (gmtime_r(&when, &parts) != nullptr) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
  std::string number = std::to_string(sequence);
  if (number.size() < kSequenceDigits) number.insert(0, kSequenceDigits - number.size(), '0');
  return number + "-" + stamp + kReplayExtension;
}

}  // namespace

// Unset or empty gives the default, "all" means keep every file (nullopt), and a whole decimal
// number is taken as it is. Anything else, including trailing text such as "5x", gives the
// default.
std::optional<std::size_t> replays_kept(const char* environment_value) {
  if (environment_value == nullptr || *environment_value == '\0') return kDefaultReplaysKept;
  if (std::strcmp(environment_value, "all") == 0) return std::nullopt;
  std::size_t kept = 0;
  const char* end = environment_value + std::strlen(environment_value);
  auto [stop, error] = std::from_chars(environment_value, end, kept);
  if (error != std::errc() || stop != end) return kDefaultReplaysKept;
  return kept;
}

std::optional<std::uint64_t> replay_sequence(const std::string& name) {
  // The name must be exactly kNameSize (28) characters and end with the extension; each digit
  // group and dash is then checked at its fixed offset.
  if (name.size() != kNameSize || !name.ends_with(kReplayExtension)) return std::nullopt;
  if (!all_digits(name, 0, kSequenceDigits) || name[kSequenceDigits] != '-' ||
      !all_digits(name, kSequenceDigits + 1, 8) || name[kSequenceDigits + 9] != '-' ||
      !all_digits(name, kSequenceDigits + 10, 6)) {
    return std::nullopt;
  }
  // All eight characters were checked as digits, so stoull cannot fail here.
  return std::stoull(name.substr(0, kSequenceDigits));
}

SavedReplay save_replay(const Replay& replay, std::optional<std::size_t> kept,
                        std::int64_t calendar_seconds) {
  SavedReplay saved;
  // Keeping none writes no file and returns an empty SavedReplay with no problem.
  if (kept && *kept == 0) return saved;
  std::error_code error;
  // An existing folder is fine, because only is_directory decides.
  fs::create_directory(kReplayFolder, error);
  if (!fs::is_directory(kReplayFolder, error)) {
    saved.problem = std::string("cannot make the folder ") + kReplayFolder + " for the replay";
    return saved;
  }
  std::vector<std::pair<std::uint64_t, std::string>> replays = replays_in_folder();
  // Example: with files numbered 7 and 8 present, the new one is 9.
  const std::uint64_t next = replays.empty() ? 1 : replays.back().first + 1;
  const std::string name = std::string(kReplayFolder) + "/" + file_name(next, calendar_seconds);
  const std::string bytes = encode_replay(replay);
  if (bytes.empty() || !files::write_file(name, bytes)) {
    saved.problem = "cannot write the replay " + name;
    return saved;
  }
  saved.name = name;
  replays.emplace_back(next, name.substr(std::strlen(kReplayFolder) + 1));
  // Removes from the front of the sorted list, the lowest sequence numbers first; removal errors
  // are ignored.
  if (kept && replays.size() > *kept) {
    for (std::size_t i = 0; i < replays.size() - *kept; ++i) {
      fs::remove(fs::path(kReplayFolder) / replays[i].second, error);
    }
  }
  return saved;
}

std::variant<Replay, ReplayProblem> load_replay(const std::string& path) {
  std::optional<std::string> bytes = files::read_file(path, kMaxReplayFile);
  // errno is read right after the failed read so the message names its cause.
  if (!bytes) return ReplayProblem{"cannot read " + path + ": " + std::strerror(errno)};
  if (bytes->size() > kMaxReplayFile) return ReplayProblem{"cannot play " + path + ": it is too large to be a replay"};
  std::variant<Replay, ReplayProblem> loaded = decode_replay(*bytes);
  if (ReplayProblem* problem = std::get_if<ReplayProblem>(&loaded)) {
    problem->text = "cannot play " + path + ": " + problem->text;
  }
  return loaded;
}

}  // namespace gearfray::arena
