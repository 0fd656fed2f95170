/*
 * Checks the bar for a fresh start, a run midway, a resumed run whose rate counts only this run's
 * games, a finished league, and a wait long enough to need minutes.
 */
#include "programs/league/progress.h"

#include <gtest/gtest.h>

namespace gearfray::league {
namespace {

TEST(ProgressTest, BarShowsGamesRateAndTimeLeft) {
  struct Case {
    int done, total, played;
    double seconds;
    const char* bar;
  };
  for (const Case& c : std::vector<Case>{
           {0, 40, 0, 0, "[....................]  0/40 games"},
           {10, 40, 10, 5, "[#####...............]  10/40 games  2.0 games/s  0:15 left"},
           // Resumed: 30 done before, 5 in this run's 10 seconds.
           {35, 40, 5, 10, "[#################...]  35/40 games  0.5 games/s  0:10 left"},
           {40, 40, 40, 200, "[####################]  40/40 games  0.2 games/s  0:00 left"},
           {1, 400, 1, 2, "[....................]  1/400 games  0.5 games/s  13:18 left"},
       }) {
    // At the default width of 20, 1 of 400 games fills no mark (1 * 20 / 400 = 0), and 399 / 0.5 =
    // 798 seconds prints as 13:18.
    EXPECT_EQ(progress_bar(c.done, c.total, c.played, c.seconds), c.bar);
  }
}

}  // namespace
}  // namespace gearfray::league
