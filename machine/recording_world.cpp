/*
 * Implements the recording world's answering methods. Each order or question the robot gives is
 * appended to its own record, and each answer comes from fields the test set beforehand. receive
 * takes from mail first, and otherwise wraps an inbox value as a one-value message from robot 2.
 * The message it took stays in taken, where sender and message read it.
 */
#include "machine/recording_world.h"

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
  if (!mail.empty()) {
    taken = mail.front();
    mail.pop_front();
  } else if (!inbox.empty()) {
    taken = Message{2, {inbox.front()}};
    inbox.pop_front();
  } else {
    // Nothing to take: -1 is returned and taken is left as it was, so sender still names the last
    // sender.
    return -1;
  }
  took_any = true;
  // An empty message reads as 0.
  return taken.values.empty() ? 0 : taken.values[0];
}

bool RecordingWorld::fire(Cell direction, Cell distance, Cell power) {
  actions.push_back(Action{Kind::kFire, direction, distance, power});
  return cannon_ready;
}

Cell RecordingWorld::teammate(Cell id) {
  teammate_asked.push_back(id);
  for (Cell mate : mates) {
    if (mate == id) return 1;
  }
  return 0;
}

Cell RecordingWorld::send_message(const Cell* values, int count) {
  messages_sent.emplace_back(values, values + count);
  return team_mates;
}

Cell RecordingWorld::message(Cell i) {
  message_asked.push_back(i);
  if (!took_any) return -1;
  // Values are numbered from 1: on {7, 8, 9}, message(3) gives 9 and message(4) gives 0.
  return i <= static_cast<Cell>(taken.values.size()) ? taken.values[static_cast<std::size_t>(i - 1)] : 0;
}

}  // namespace gearfray::robots
