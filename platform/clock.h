// The calendar clock and the pauses of the hub's screens.
#ifndef GEARFRAY_PLATFORM_CLOCK_H
#define GEARFRAY_PLATFORM_CLOCK_H

#include <cstdint>

namespace gearfray {

class Clock {
 public:
  virtual ~Clock() = default;

  // Seconds since the epoch.
  virtual std::int64_t calendar_seconds() = 0;
  // What is typed during a pause is kept, unseen, for the reads after it.
  virtual void pause_ms(int milliseconds) = 0;
};

}  // namespace gearfray

#endif
