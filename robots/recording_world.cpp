#include "robots/recording_world.h"

namespace gearfray::robots {

Cell RecordingWorld::scan(Cell direction, Cell width) {
  actions.push_back(Action{Kind::kScan, direction, width});
  return on_scan ? on_scan(direction, width) : 0;
}

bool RecordingWorld::fire(Cell direction, Cell distance) {
  actions.push_back(Action{Kind::kFire, direction, distance});
  return cannon_ready;
}

void RecordingWorld::drive(Cell direction, Cell speed) {
  actions.push_back(Action{Kind::kDrive, direction, speed});
}

}  // namespace gearfray::robots
