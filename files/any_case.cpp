#include "files/any_case.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace gearfray::files {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// How closely a stored name that equals `wanted` but for letter case
// agrees with it exactly: first the characters of the base name (before
// the first "."), then all the characters.
std::pair<std::size_t, std::size_t> closeness(std::string_view stored, std::string_view wanted) {
  std::size_t base = 0, all = 0;
  bool in_base = true;
  for (std::size_t i = 0; i < wanted.size() && i < stored.size(); ++i) {
    if (wanted[i] == '.') in_base = false;
    const bool same = stored[i] == wanted[i];
    all += same;
    base += same && in_base;
  }
  return {base, all};
}

// An entry that stands for a file: anything but a folder. A link counts
// by what it points to; a link to nothing counts, so that it can be found
// to be removed or refused.
bool counts(const char* name) {
  struct stat info;
  if (stat(name, &info) == 0) return !S_ISDIR(info.st_mode);
  return lstat(name, &info) == 0;
}

}  // namespace

bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::string> find_any_case(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return std::nullopt;
  const std::string wanted(name);
  if (counts(wanted.c_str())) return wanted;
  std::optional<std::string> best;
  std::pair<std::size_t, std::size_t> best_closeness;
  DIR* dir = opendir(".");
  if (dir == nullptr) return best;
  while (dirent* entry = readdir(dir)) {
    const std::string_view stored = entry->d_name;
    if (!same_letters(stored, wanted) || !counts(entry->d_name)) continue;
    const auto close = closeness(stored, wanted);
    if (!best || close > best_closeness || (close == best_closeness && stored < *best)) {
      best = std::string(stored);
      best_closeness = close;
    }
  }
  closedir(dir);
  return best;
}

}  // namespace gearfray::files
