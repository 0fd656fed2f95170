// A stand-in for the arena program `fast`, for the tournament benchmark:
// it plays nothing and only writes the exchange files, as the arena
// programs write them, a score for every robot on its command line and
// the stop flag 0 (go on).
#include <vector>

#include "programs/arena/exchange.h"

int main(int argc, char**) {
  std::vector<int> scores;
  for (int robot = 1; robot < argc; ++robot) scores.push_back(robot % 4);
  bool written = gearfray::arena::write_scores(scores);
  return gearfray::arena::write_stop_flag(false) && written ? 0 : 1;
}
