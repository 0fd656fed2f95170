// The ladder: sample robots of rising strength, installed with the game
// (share/gearfray/ladder/), their order in LADDER.TXT, weakest first. The
// rungs are compiled from the installed sources into a cache of their own
// ($XDG_CACHE_HOME/gearfray/, else ~/.cache/gearfray/), in a folder named
// by a key of the sources and the compiler, so that a player's folder is
// never written and a new game or a changed rung compiles them afresh.
#ifndef GEARFRAY_PROGRAMS_CHALLENGE_LADDER_H
#define GEARFRAY_PROGRAMS_CHALLENGE_LADDER_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gearfray::challenge {

// The file of the ladder's folder that names the rungs.
inline constexpr const char* kRungList = "LADDER.TXT";

// The ladder's folder: GEARFRAY_LADDER when it is set and not empty, else
// share/gearfray/ladder/ in the same relation to this program as in an
// installed tree (libexec/gearfray/challenge); "" when there is none.
std::string ladder_folder();

// The rungs of a LADDER.TXT, weakest first: one a line, its name, then
// "team" for a rung that plays as a team of two copies; blanks around it
// and lines that are empty or begin with "#" left out.
struct RungList {
  std::vector<std::string> names;
  std::vector<std::string> teams;  // the names of the team rungs
  bool operator==(const RungList&) const = default;
};
// nullopt, with `error` said, for a name that is no robot name (8.3, no
// extension), a word after it other than "team", a name twice (in any
// letter case) or no name at all.
std::optional<RungList> parse_rung_list(std::string_view text, std::string& error);

// The ladder of `folder`: its rung list read and checked, and every rung's
// source there (NAME.RBC in any letter case).
struct Ladder {
  std::string folder;
  std::vector<std::string> rungs;
  std::vector<std::string> teams;
};
std::optional<Ladder> read_ladder(const std::string& folder, std::string& error);

// The cache's folder: $XDG_CACHE_HOME/gearfray when that is an absolute
// path, else $HOME/.cache/gearfray; "" when neither is known.
std::string cache_root();

// The key of the compiled ladder: every robot source and include file of
// the ladder's folder, by name and contents, and the compiler's identity
// (this program's own bytes, since the compiler is built into it).
std::uint64_t ladder_key(const Ladder& ladder, std::string_view compiler_identity);

// The folder of the compiled rungs (NAME.rac for every rung) under
// `cache_root`, compiled when the cache lacks it: into a folder of its own
// that is renamed into place whole, so that two challenges at once never
// see half a ladder. nullopt, with `error` said, when a rung does not
// compile or the cache cannot be written.
std::optional<std::string> compiled_ladder(const Ladder& ladder, const std::string& cache_root,
                                           std::string_view compiler_identity, std::string& error);

// This program's own bytes ("" when they cannot be read).
std::string own_identity();

}  // namespace gearfray::challenge

#endif
