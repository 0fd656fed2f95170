// A RobotWorld for tests: senses that the test sets, and a record of every
// scan, shot and drive order the robot gave.
#ifndef GEARFRAY_MACHINE_RECORDING_WORLD_H
#define GEARFRAY_MACHINE_RECORDING_WORLD_H

#include <deque>
#include <functional>
#include <vector>

#include "machine/world.h"

namespace gearfray::robots {

class RecordingWorld : public RobotWorld {
 public:
  enum class Kind { kScan, kFire, kDrive };
  struct Action {
    Kind kind;
    Cell direction;
    Cell amount;  // width, distance or speed
    Cell power = 0;  // of a shot with a power; 0 for the two-argument fire
    bool operator==(const Action&) const = default;
  };
  // A message of a team mate: its sender and its values.
  struct Message {
    Cell from = 0;
    std::vector<Cell> values;
  };

  // What scan() answers; by default nobody is ever seen.
  std::function<Cell(Cell direction, Cell width)> on_scan;
  // Whether fire() finds the cannon loaded.
  bool cannon_ready = true;
  Cell position_x = 500;
  Cell position_y = 500;
  Cell current_heading = 0;
  Cell current_speed = 0;
  Cell current_damage = 0;
  Cell ticks = 0;
  Cell own_id = 1;
  Cell robots_alive = 2;
  Cell seen_id = -1;
  Cell seen_heading = -1;
  Cell seen_speed = -1;
  Cell last_hit_time = -1;
  Cell last_hit_direction = -1;
  Cell bumped_last_tick = 0;
  Cell team_mates = 0;       // what send() gives
  std::vector<Cell> sent;    // every value the robot sent with send(value)
  std::deque<Cell> inbox;    // what receive() takes from, from robot 2
  // The third edition's senses.
  Cell reload_ticks = 0;
  Cell heard_direction = -1;
  Cell heard_tick = -1;
  Cell pinged_direction = -1;
  Cell pinged_tick = -1;
  Cell seen_damage = -1;
  Cell last_shell_damage = 0;
  Cell last_shell_tick = -1;
  Cell died_id = -1;
  Cell died_tick = -1;
  std::vector<Cell> mates;                 // the ids that teammate() finds
  std::vector<Cell> teammate_asked;        // every id the robot asked about
  std::vector<std::vector<Cell>> messages_sent;  // each send of 2 to 4 values
  std::deque<Message> mail;                // taken before inbox
  Message taken;                           // the message receive() took last
  bool took_any = false;
  std::vector<Cell> message_asked;         // every i of message(i)

  std::vector<Action> actions;

  Cell scan(Cell direction, Cell width) override;
  bool fire(Cell direction, Cell distance) override;
  void drive(Cell direction, Cell speed) override;
  Cell x() override { return position_x; }
  Cell y() override { return position_y; }
  Cell heading() override { return current_heading; }
  Cell speed() override { return current_speed; }
  Cell damage() override { return current_damage; }
  Cell time() override { return ticks; }
  Cell id() override { return own_id; }
  Cell alive() override { return robots_alive; }
  Cell target_id() override { return seen_id; }
  Cell target_heading() override { return seen_heading; }
  Cell target_speed() override { return seen_speed; }
  Cell hit_time() override { return last_hit_time; }
  Cell hit_direction() override { return last_hit_direction; }
  Cell bumped() override { return bumped_last_tick; }
  Cell send(Cell value) override;
  Cell receive() override;
  bool fire(Cell direction, Cell distance, Cell power) override;
  Cell reload() override { return reload_ticks; }
  Cell heard() override { return heard_direction; }
  Cell heard_time() override { return heard_tick; }
  Cell pinged() override { return pinged_direction; }
  Cell pinged_time() override { return pinged_tick; }
  Cell target_damage() override { return seen_damage; }
  Cell shell_damage() override { return last_shell_damage; }
  Cell shell_time() override { return last_shell_tick; }
  Cell died() override { return died_id; }
  Cell died_time() override { return died_tick; }
  Cell teammate(Cell id) override;
  Cell send_message(const Cell* values, int count) override;
  Cell sender() override { return took_any ? taken.from : -1; }
  Cell message(Cell i) override;
};

}  // namespace gearfray::robots

#endif
