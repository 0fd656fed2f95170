/*
 * Builds the league's two progress texts: a bar of fixed width with the games counted and, once
 * this run has played a game, its rate and time left; and one line naming a finished game's
 * number, count and scores.
 */
#include "programs/league/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gearfray::league {

std::string progress_bar(int done, int total, int played, double seconds, int width) {
  // With no total the bar shows full; done is clamped to 0..total so a count past the total never
  // overfills it.
  int filled = total > 0 ? std::clamp(done, 0, total) * width / total : width;
  std::string bar = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                    std::string(static_cast<std::size_t>(width - filled), '.') + "]";
  char counts[64];
  std::snprintf(counts, sizeof counts, "  %d/%d games", done, total);
  bar += counts;
  if (played > 0 && seconds > 0) {
    double rate = played / seconds;
    // The games still to go divided by this run's rate: 30 left at 2.0 games a second is 15
    // seconds, printed 0:15.
    long left = std::lround((total - done) / rate);
    char timing[64];
    std::snprintf(timing, sizeof timing, "  %.1f games/s  %ld:%02ld left", rate, left / 60, left % 60);
    bar += timing;
  }
  return bar;
}

std::string progress_line(int number, int done, int total, const std::string& scores) {
  return "game " + std::to_string(number) + " (" + std::to_string(done) + "/" +
         std::to_string(total) + "): " + scores;
}

}  // namespace gearfray::league
