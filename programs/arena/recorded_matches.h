// The recorded matches of the tests (testdata/*/matches.txt): each is a
// line "match SEED ROBOT...", then its record, then a blank line.
#ifndef GEARFRAY_PROGRAMS_ARENA_RECORDED_MATCHES_H
#define GEARFRAY_PROGRAMS_ARENA_RECORDED_MATCHES_H

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine/rac_format.h"
#include "world/match.h"

namespace gearfray::arena {

// The whole of a fixture file.
inline std::string fixture_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct RecordedMatch {
  std::uint64_t seed = 0;
  std::vector<std::string> robots;
  std::string record;  // from "tick" on, as the test's record() writes it
};

inline std::vector<RecordedMatch> recorded_matches(const std::string& text) {
  std::istringstream in(text);
  std::vector<RecordedMatch> matches;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("match ", 0) == 0) {
      std::istringstream words(line.substr(6));
      RecordedMatch match;
      words >> match.seed;
      for (std::string name; words >> name;) match.robots.push_back(name);
      matches.push_back(match);
    } else if (!line.empty() && !matches.empty()) {
      matches.back().record += line + "\n";
    }
  }
  return matches;
}

// The robot of a record: the .rac file `path`, loaded as an arena loads it.
inline robots::LoadResult load_recorded_robot(const std::filesystem::path& path) {
  const std::string bytes = fixture_text(path);
  return robots::load_rac(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Plays `match` to its end and writes the head of its record: the last
// tick and the scores.
inline void play_to_the_end(Match& match, std::ostream& out) {
  while (!match.over()) match.tick();
  out << "tick " << match.world().tick() << "\nscores";
  for (int score : match.scores()) out << " " << score;
  out << "\n";
}

// The start of robot `i`'s line of a record: where its body ended and how.
inline void write_body(std::ostream& out, int i, const Body& b) {
  out << "robot " << i + 1 << " x " << b.at.x << " y " << b.at.y << " heading " << b.heading
      << " speed " << b.speed << " damage " << b.damage << " destroyed_at " << b.destroyed_at;
}

}  // namespace gearfray::arena

#endif
