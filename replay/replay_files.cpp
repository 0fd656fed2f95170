/*
 * Saves a finished replay as the next numbered file of the replays folder, prunes the oldest
 * beyond the kept count, reads that count from an environment value, and loads a replay file back.
 * A name holds a zero-padded sequence number, then a UTC time stamp. replay_sequence parses those
 * names, and replays_in_folder sorts a folder's replays by that number; the sorted list picks the
 * next number and decides what is removed. save_replay checks the folder before opening it, writes
 * under a new name, and prunes only after the write succeeds, so a failed write removes nothing.
 */
#include "replay/replay_files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>

#include "files/folder.h"
#include "files/ordinary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gearfray::arena {
namespace {

// With eight digits, kNameSize is 8 + 1 + 8 + 1 + 6 + 4 = 28, the shortest name a replay's file
// can have.
constexpr std::size_t kSequenceDigits = 8;
// NNNNNNNN-YYYYMMDD-HHMMSS.gfr
constexpr std::size_t kNameSize = kSequenceDigits + 1 + 8 + 1 + 6 + 4;
// The most bytes load_replay takes from a file: 64 << 20, that is 67,108,864.
constexpr std::size_t kMaxReplayFile = 64u << 20;

// The caller keeps from + count within text; replay_sequence does so by checking the length before
// it calls.
bool all_digits(const std::string& text, std::size_t from, std::size_t count) {
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                     text.begin() + static_cast<std::ptrdiff_t>(from + count),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// The replays of the open folder by sequence number, oldest first: its
// ordinary files of a replay's name.
std::vector<std::pair<std::uint64_t, std::string>> replays_in_folder(int folder) {
  std::vector<std::pair<std::uint64_t, std::string>> found;
  for (std::string& name : files::ordinary_files_in(folder)) {
    if (std::optional<std::uint64_t> sequence = replay_sequence(name)) found.emplace_back(*sequence, std::move(name));
  }
  // Pairs compare by sequence number first, so the oldest comes first and the newest last.
  std::sort(found.begin(), found.end());
  return found;
}

std::string file_name(std::uint64_t sequence, std::int64_t calendar_seconds) {
  char stamp[32] = "00000000-000000";
  const std::time_t when = static_cast<std::time_t>(calendar_seconds);
  std::tm parts{};
  // Should gmtime_r fail, the stamp stays all zeros, which replay_sequence still accepts.
  if (gmtime_r(&when, &parts) != nullptr) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
  std::string number = std::to_string(sequence);
  // Sequence 42 gives "00000042"; 123456789 keeps all nine digits, which replay_sequence accepts
  // because it has no leading zero.
  if (number.size() < kSequenceDigits) number.insert(0, kSequenceDigits - number.size(), '0');
  return number + "-" + stamp + kReplayExtension;
}

}  // namespace

ReplaysKept read_replays_kept(const char* environment_value) {
  if (environment_value == nullptr || *environment_value == '\0') return {kDefaultReplaysKept, {}};
  if (std::strcmp(environment_value, "all") == 0) return {std::nullopt, {}};
  std::size_t kept = 0;
  const char* end = environment_value + std::strlen(environment_value);
  // Digits alone: from_chars takes no sign nor space, and stops at "e".
  auto [stop, error] = std::from_chars(environment_value, end, kept);
  // A value such as "12x" stops before the x and falls through to the warning; so does a number
  // too large for size_t, because from_chars then reports an error.
  if (error == std::errc() && stop == end) return {kept, {}};
  return {kDefaultReplaysKept, std::string(kReplaysKeptVariable) + "=" + environment_value +
                                   " means nothing (a whole number or all); the newest " +
                                   std::to_string(kDefaultReplaysKept) + " replays are kept"};
}

// The same reading with its warning dropped.
std::optional<std::size_t> replays_kept(const char* environment_value) {
  return read_replays_kept(environment_value).kept;
}

std::optional<std::uint64_t> replay_sequence(const std::string& name) {
  // NNNNNNNN-YYYYMMDD-HHMMSS.gfr, more digits (without a leading zero) past 99999999.
  constexpr std::size_t kRest = 1 + 8 + 1 + 6 + 4;
  if (name.size() < kNameSize || !name.ends_with(kReplayExtension)) return std::nullopt;
  // A 28-character name gives 8 digits; over 20 digits cannot fit a uint64. A longer number with a
  // leading zero is refused, so each sequence has just one name.
  const std::size_t digits = name.size() - kRest;
  if (digits > 20 || (digits > kSequenceDigits && name[0] == '0')) return std::nullopt;
  // With 8 digits: the dash is at 8, the date digits are at 9 to 16, the dash at 17 and the time
  // digits at 18 to 23; ".gfr" was checked above.
  if (!all_digits(name, 0, digits) || name[digits] != '-' || !all_digits(name, digits + 1, 8) ||
      name[digits + 9] != '-' || !all_digits(name, digits + 10, 6)) {
    return std::nullopt;
  }
  std::uint64_t sequence = 0;
  auto [stop, error] = std::from_chars(name.data(), name.data() + digits, sequence);
  // This also refuses a 20-digit number beyond the uint64 range.
  if (error != std::errc() || stop != name.data() + digits) return std::nullopt;
  return sequence;
}

SavedReplay save_replay(const Replay& replay, std::optional<std::size_t> kept,
                        std::int64_t calendar_seconds) {
  SavedReplay saved;
  // A count of 0 writes nothing and gives an empty name with no problem.
  if (kept && *kept == 0) return saved;
  struct stat status{};
  // lstat does not follow a link, so a link named replays is reported as a link. A missing folder
  // is made and then checked again, so that status is filled in.
  if (lstat(kReplayFolder, &status) != 0) {
    if (errno != ENOENT || mkdir(kReplayFolder, 0777) != 0 || lstat(kReplayFolder, &status) != 0) {
      saved.problem = std::string("cannot make the folder ") + kReplayFolder + " for the replay";
      return saved;
    }
  }
  if (!S_ISDIR(status.st_mode)) {
    saved.problem = std::string(kReplayFolder) + " is not an ordinary folder (" +
                    (S_ISLNK(status.st_mode) ? "a link" : S_ISFIFO(status.st_mode) ? "a FIFO" : "a file") +
                    "); no replay is recorded";
    return saved;
  }
  const int folder = files::open_folder(kReplayFolder);
  if (folder < 0) {
    saved.problem = std::string("cannot open the folder ") + kReplayFolder + " for the replay";
    return saved;
  }
  const std::string bytes = encode_replay(replay);
  std::vector<std::pair<std::uint64_t, std::string>> replays = replays_in_folder(folder);
  // The next number is one past the highest already there, and 1 in an empty folder.
  std::uint64_t next = replays.empty() ? 1 : replays.back().first + 1;
  // Another match that ended at once may take a number first: the next, then.
  files::NewFile written = files::NewFile::kFailed;
  std::string name;
  // kTaken means the name exists already, so the loop tries the next number, at most 1000 times.
  // Any other result ends the loop.
  for (int attempt = 0; attempt < 1000 && !bytes.empty(); ++attempt, ++next) {
    name = file_name(next, calendar_seconds);
    written = files::write_new_file(folder, name, bytes);
    if (written != files::NewFile::kTaken) break;
  }
  if (written != files::NewFile::kWritten) {
    close(folder);
    saved.problem = "cannot write the replay " + std::string(kReplayFolder) + "/" + name;
    return saved;
  }
  saved.name = std::string(kReplayFolder) + "/" + name;
  // The folder is listed again after the write, so the new file is counted; it sorts last unless a
  // higher number was written in the meantime.
  replays = replays_in_folder(folder);
  if (kept && replays.size() > *kept) {
    // With 502 replays and 500 kept, the first two (the oldest) are removed.
    for (std::size_t i = 0; i < replays.size() - *kept; ++i) files::remove_in(folder, replays[i].second);
  }
  close(folder);
  return saved;
}

std::variant<Replay, ReplayProblem> load_replay(const std::string& path) {
  std::optional<std::string> bytes = files::read_file(path, kMaxReplayFile);
  if (!bytes) return ReplayProblem{"cannot read " + path + ": " + std::strerror(errno)};
  // A file beyond the bound is refused here, before it is decoded.
  if (bytes->size() > kMaxReplayFile) return ReplayProblem{"cannot play " + path + ": it is too large to be a replay"};
  std::variant<Replay, ReplayProblem> loaded = decode_replay(*bytes);
  if (ReplayProblem* problem = std::get_if<ReplayProblem>(&loaded)) {
    // The decoder's reason gains the path in front.
    problem->text = "cannot play " + path + ": " + problem->text;
  }
  return loaded;
}

}  // namespace gearfray::arena
