// The recorded matches of the tests (testdata/*/matches.txt): each is a
// line "match SEED ROBOT...", then its record, then a blank line.
#ifndef GEARFRAY_PROGRAMS_ARENA_RECORDED_MATCHES_H
#define GEARFRAY_PROGRAMS_ARENA_RECORDED_MATCHES_H

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace gearfray::arena {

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

}  // namespace gearfray::arena

#endif
