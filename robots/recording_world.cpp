/*
 * A RobotWorld that logs each scan, fire and drive as an Action and each sent value, and answers
 * from its own fields: on_scan (else 0), cannon_ready, team_mates and the inbox.
 */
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

Cell RecordingWorld::send(Cell value) {
  sent.push_back(value);
  return team_mates;
}

Cell RecordingWorld::receive() {
  // An empty inbox gives -1, the interface's "nothing waiting".
  if (inbox.empty()) return -1;
  const Cell value = inbox.front();
  inbox.pop_front();
  return value;
}

}  // namespace gearfray::robots
