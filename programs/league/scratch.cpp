/*
 * Names league scratch folders after the process that makes them, and sweeps away those whose
 * maker has ended: remove_left_scratch reads the process id back from each name with maker_of,
 * checks it with runs, and removes only real directories that the effective user owns.
 */
#include "programs/league/scratch.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string_view>

namespace gearfray::league {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "gearfray-league-";

// The process that made a folder of this name, or 0 when the name is not
// a scratch folder's.
pid_t maker_of(std::string_view name) {
  if (name.substr(0, kPrefix.size()) != kPrefix) return 0;
  name.remove_prefix(kPrefix.size());
  const std::size_t dash = name.find('-');
  // Keeps only names with exactly six characters after the first dash, as mkdtemp fills XXXXXX:
  // "gearfray-league-1234-abcdef" leaves "1234-abcdef", the dash is at 4, 11 - 4 - 1 = 6, so the
  // result is 1234.
  if (dash == std::string_view::npos || dash == 0 || name.size() - dash - 1 != 6) return 0;
  pid_t pid = 0;
  auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
  if (error != std::errc() || end != name.data() + dash || pid <= 0) return 0;
  return pid;
}

// Signal 0 only probes. A process owned by another user fails with EPERM, not ESRCH, so it still
// counts as running.
bool runs(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

}  // namespace

std::string scratch_pattern() {
  std::error_code failure;
  fs::path temp = fs::temp_directory_path(failure);
  if (failure) temp = "/tmp";
  return (temp / (std::string(kPrefix) + std::to_string(getpid()) + "-XXXXXX")).string();
}

int remove_left_scratch(const std::string& temp_folder) {
  int removed = 0;
  std::error_code failure;
  for (fs::directory_iterator entries(temp_folder, failure), end; !failure && entries != end;
       entries.increment(failure)) {
    const std::string name = entries->path().filename().string();
    const pid_t maker = maker_of(name);
    if (maker == 0 || maker == getpid() || runs(maker)) continue;
    struct stat info {};
    // lstat does not follow links, so a link with a scratch folder's name is no directory here,
    // and its target is left untouched.
    if (lstat(entries->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
      continue;
    }
    std::error_code ignored;
    if (fs::remove_all(entries->path(), ignored) > 0) ++removed;
  }
  return removed;
}

}  // namespace gearfray::league
