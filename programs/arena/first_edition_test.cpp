// Robots compiled by the first edition of the language (.rac version 1)
// play exactly the matches they played before the second edition: the
// fixtures hold such robots and the records of matches played with them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "world/match.h"
#include "rules/seed.h"
#include "machine/rac_format.h"
#include "programs/arena/machine_loader.h"
#include "programs/arena/recorded_matches.h"

namespace gearfray::arena {
namespace {

namespace fs = std::filesystem;

// Plays the match to its end, as the arena programs do with match number
// 0, and writes down how it ended.
std::string record(const RecordedMatch& recorded) {
  const std::uint64_t seed = match_seed(recorded.seed, 0);
  std::vector<Entrant> entrants;
  for (std::size_t place = 0; place < recorded.robots.size(); ++place) {
    robots::LoadResult loaded =
        load_recorded_robot(fs::path(GEARFRAY_FIRST_EDITION) / (recorded.robots[place] + ".rac"));
    if (!loaded) return recorded.robots[place] + ": " + loaded.error;
    if (loaded.program->edition != 1) return recorded.robots[place] + " is not a version-1 file";
    Entrant entrant;
    entrant.name = recorded.robots[place];
    entrant.controller =
        machine_controller(loaded.program, robot_seed(seed, static_cast<int>(place)));
    entrants.push_back(std::move(entrant));
  }
  Match match(std::move(entrants), seed, kTickLimit, kRulesEditionSecond);
  std::ostringstream out;
  play_to_the_end(match, out);
  for (int i = 0; i < match.entrant_count(); ++i) {
    write_body(out, i, *match.body(i));
    out << " program " << static_cast<int>(match.entrant(i).controller->state()) << "\n";
  }
  return out.str();
}

TEST(FirstEdition, RecordedMatchesPlayTheSameAgain) {
  const std::vector<RecordedMatch> matches =
      recorded_matches(fixture_text(fs::path(GEARFRAY_FIRST_EDITION) / "matches.txt"));
  ASSERT_GE(matches.size(), 5u);
  for (const RecordedMatch& match : matches) {
    SCOPED_TRACE("seed " + std::to_string(match.seed));
    EXPECT_EQ(record(match), match.record);
  }
}

}  // namespace
}  // namespace gearfray::arena
