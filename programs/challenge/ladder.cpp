/*
 * Finds the installed ladder, reads its rung list and builds the compiled ladder in a per-user
 * cache. read_ladder checks that the rung list and every rung's source exist. compiled_ladder
 * names a cache folder by a hash of the rung names, every .RBC and .RIN source and the running
 * program's bytes, and reuses that folder when it holds every rung's .rac. Otherwise it compiles
 * each rung into a fresh hidden folder and renames that folder into place, so the final name
 * appears only once every rung is written.
 */
#include "programs/challenge/ladder.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "files/any_case.h"
#include "files/directory.h"
#include "files/ordinary_file.h"
#include "lang/compiler.h"
#include "machine/rac_format.h"

namespace gearfray::challenge {

namespace {

namespace fs = std::filesystem;

// A robot source or include file is at most this long (the compiler's own
// limit for one file).
constexpr std::size_t kMaxSource = 1 << 20;
// This program is read whole to key the cache.
constexpr std::size_t kMaxProgram = std::size_t{1} << 30;

// Upper-cases the extension byte by byte so ".rbc", ".Rbc" and ".RBC" all compare equal to ".RBC".
std::string upper_extension(const fs::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension;
}

// The ordinary files of `folder` whose names end in `extension` (any
// letter case), in byte order of their names.
std::vector<fs::path> files_ending(const std::string& folder, std::string_view extension) {
  std::vector<fs::path> found;
  std::error_code error;
  // Iterator errors and failed type checks leave entries out instead of throwing; names not in 8.3
  // form are left out too.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_regular_file(error) && upper_extension(entry.path()) == extension &&
        fits_8_3(entry.path().filename().string()))
      found.push_back(entry.path());
  }
  // Sorting makes the hash independent of the order in which the folder lists its entries.
  std::sort(found.begin(), found.end());
  return found;
}

// The file of `folder` named `name` but for letter case.
std::optional<fs::path> file_any_case(const std::string& folder, std::string_view name) {
  std::error_code error;
  // When several names differ only in case, the first in directory order is returned.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_regular_file(error) && files::same_letters(entry.path().filename().string(), name))
      return entry.path();
  }
  return std::nullopt;
}

std::optional<std::string> read_source(const fs::path& path) {
  std::optional<std::string> text = files::read_file(path.string(), kMaxSource);
  if (!text || text->size() > kMaxSource) return std::nullopt;
  return text;
}

// Each byte is xored in and the hash is then multiplied by a fixed constant, so both the bytes and
// their order change the result.
void mix(std::uint64_t& hash, std::string_view bytes) {
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
}

// Prefixing each piece with its length and a colon keeps the pieces apart: rungs "AB","C" and
// "A","BC" mix differently.
void mix_size(std::uint64_t& hash, std::size_t size) { mix(hash, std::to_string(size) + ":"); }

std::string hex(std::uint64_t value) {
  char text[17];
  // Sixteen hex digits with leading zeros give the folder name a fixed length; 17 bytes leaves
  // room for the terminator.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Whether `folder` holds a compiled robot of every rung.
bool complete(const fs::path& folder, const std::vector<std::string>& rungs) {
  std::error_code error;
  return std::all_of(rungs.begin(), rungs.end(), [&](const std::string& rung) {
    // Only checks that each RUNG.rac exists as an ordinary file, not its contents; the key in the
    // folder name stands for those.
    return fs::is_regular_file(folder / (rung + ".rac"), error);
  });
}

}  // namespace

// A non-empty GEARFRAY_LADDER wins. Otherwise the ladder is looked for relative to the running
// executable's real path, and an empty result means not found, which read_ladder reports.
std::string ladder_folder() {
  const char* named = std::getenv("GEARFRAY_LADDER");
  if (named != nullptr && *named != '\0') return named;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return "";
  const fs::path folder = (self.parent_path() / GEARFRAY_DATA_RELATIVE / "ladder").lexically_normal();
  return fs::is_directory(folder, error) ? folder.string() : "";
}

std::optional<RungList> parse_rung_list(std::string_view text, std::string& error) {
  RungList list;
  std::size_t line_number = 0;
  // Each pass cuts one line off text; a last line without \n ends at the text's end, and the
  // removal is capped so it never runs past it.
  while (!text.empty()) {
    ++line_number;
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    const auto first = line.find_first_not_of(" \t\r");
    // Blank lines and lines starting with # are skipped but still counted, so error line numbers
    // match the file.
    if (first == std::string_view::npos || line[first] == '#') continue;
    line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
    const std::string where = std::string(kRungList) + " line " + std::to_string(line_number) + ": ";
    // A team rung: the name, blanks, and the word "team".
    bool team = false;
    const std::size_t blank = line.find_last_of(" \t");
    // Only a final word exactly "team" after a one-word name makes a team rung. "TWO WORDS team"
    // keeps line whole and fails the name check below, and a lone "team" has no blank, so it stays
    // a plain name.
    if (blank != std::string_view::npos && line.substr(blank + 1) == "team") {
      const std::string_view name_part = line.substr(0, line.find_last_not_of(" \t", blank) + 1);
      if (name_part.find_first_of(" \t") == std::string_view::npos) {
        line = name_part;
        team = true;
      }
    }
    const std::string name(line);
    // A name must fit 8.3 and have no dot or blank, so "ROVER.RBC" is refused even though it fits.
    if (!fits_8_3(name) || name.find('.') != std::string::npos ||
        name.find_first_of(" \t") != std::string::npos) {
      error = where + "'" + name + "' is no robot name";
      return std::nullopt;
    }
    // Duplicates are refused ignoring letter case, since rung files are found in any case.
    for (const std::string& rung : list.names) {
      if (files::same_letters(rung, name)) {
        error = where + name + " is a rung already";
        return std::nullopt;
      }
    }
    list.names.push_back(name);
    if (team) list.teams.push_back(name);
  }
  if (list.names.empty()) {
    error = std::string(kRungList) + " names no rung";
    return std::nullopt;
  }
  return list;
}

// An empty folder is ladder_folder's way of saying not found. Every rung needs a RUNG.RBC in some
// letter case; compiled robots are not looked for here.
std::optional<Ladder> read_ladder(const std::string& folder, std::string& error) {
  if (folder.empty()) {
    error = "the ladder is not installed beside this program (set GEARFRAY_LADDER to its folder)";
    return std::nullopt;
  }
  std::optional<fs::path> list = file_any_case(folder, kRungList);
  std::optional<std::string> text = list ? read_source(*list) : std::nullopt;
  if (!text) {
    error = "cannot read " + (fs::path(folder) / kRungList).string();
    return std::nullopt;
  }
  std::optional<RungList> rungs = parse_rung_list(*text, error);
  if (!rungs) return std::nullopt;
  for (const std::string& rung : rungs->names) {
    if (!file_any_case(folder, rung + ".RBC")) {
      error = "the ladder has no source of its rung " + rung + " (" + rung + ".RBC)";
      return std::nullopt;
    }
  }
  return Ladder{folder, rungs->names, rungs->teams};
}

std::string cache_root() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // Only absolute paths are used, so a relative XDG_CACHE_HOME or HOME is passed over; an empty
  // result makes compiled_ladder refuse.
  if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/gearfray";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/gearfray";
  return "";
}

// Changing a rung name, the rungs' order, any source or include file's name or text, or the
// program itself gives a different key and so a fresh cache folder.
std::uint64_t ladder_key(const Ladder& ladder, std::string_view compiler_identity) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const std::string& rung : ladder.rungs) {
    mix_size(hash, rung.size());
    mix(hash, rung);
  }
  for (std::string_view extension : {".RBC", ".RIN"}) {
    for (const fs::path& path : files_ending(ladder.folder, extension)) {
      const std::string name = path.filename().string();
      const std::string text = read_source(path).value_or("");
      mix_size(hash, name.size());
      mix(hash, name);
      mix_size(hash, text.size());
      mix(hash, text);
    }
  }
  mix_size(hash, compiler_identity.size());
  mix(hash, compiler_identity);
  return hash;
}

std::optional<std::string> compiled_ladder(const Ladder& ladder, const std::string& cache_root,
                                           std::string_view compiler_identity, std::string& error) {
  if (cache_root.empty()) {
    error = "no cache folder for the compiled ladder: set XDG_CACHE_HOME or HOME";
    return std::nullopt;
  }
  const fs::path done = fs::path(cache_root) / ("ladder-" + hex(ladder_key(ladder, compiler_identity)));
  // A complete folder is reused without compiling; because the key includes this program's bytes,
  // a rebuilt program gets its own folder.
  if (complete(done, ladder.rungs)) return done.string();

  std::error_code failure;
  // The error is ignored here; an unusable cache root shows up as mkdtemp's failure just below.
  fs::create_directories(cache_root, failure);
  std::string pattern = (fs::path(cache_root) / ".ladder-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a folder in " + cache_root + ": " + std::strerror(errno);
    return std::nullopt;
  }
  const fs::path building(pattern);
  // Every failure after mkdtemp goes through here, so the half-built folder is removed.
  auto give_up = [&](std::string why) -> std::optional<std::string> {
    error = std::move(why);
    std::error_code ignored;
    fs::remove_all(building, ignored);
    return std::nullopt;
  };
  // Include files are looked up in the ladder folder in any letter case under the source size
  // limit; the name handed back is the one on disk.
  const robots::IncludeLoader includes = [&](const std::string& name) -> std::optional<robots::IncludeFile> {
    std::optional<fs::path> path = file_any_case(ladder.folder, name);
    std::optional<std::string> text = path ? read_source(*path) : std::nullopt;
    if (!text) return std::nullopt;
    return robots::IncludeFile{path->filename().string(), *text};
  };
  for (const std::string& rung : ladder.rungs) {
    const std::optional<fs::path> path = file_any_case(ladder.folder, rung + ".RBC");
    const std::optional<std::string> text = path ? read_source(*path) : std::nullopt;
    if (!text) return give_up("cannot read the source of the rung " + rung);
    const robots::CompileResult result =
        robots::compile_source(rung, path->filename().string(), *text, includes);
    if (!result.program) {
      return give_up("the rung " + rung + " does not compile:\n" +
                     robots::error_listing(result, rung + ".rac"));
    }
    // The compiled program is serialized to bytes and written as RUNG.rac in the building folder.
    const std::vector<std::uint8_t> bytes = robots::write_rac(*result.program);
    const std::string file = (building / (rung + ".rac")).string();
    if (!files::write_file(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
      return give_up("cannot write " + file);
  }
  // Renaming puts every rung under the keyed name at once.
  fs::rename(building, done, failure);
  if (failure) {
    // Another challenge may have put the same ladder in place meanwhile.
    std::error_code ignored;
    fs::remove_all(building, ignored);
    // A failed rename is accepted when the target is complete by then, as when another run
    // finished the same key first; this run's build is removed either way.
    if (!complete(done, ladder.rungs)) {
      error = "cannot put the compiled ladder in " + done.string() + ": " + failure.message();
      return std::nullopt;
    }
  }
  return done.string();
}

// The running program's own bytes, used only in the cache key; if the executable cannot be read,
// the identity is empty.
std::string own_identity() {
  std::optional<std::string> bytes = files::read_file("/proc/self/exe", kMaxProgram);
  return bytes.value_or("");
}

}  // namespace gearfray::challenge
