/*
 * Records each call of the sound hardware as a HardwareEvent in call order; port_writes and beeps
 * read that list back.
 */
#include "sound/fake_sound.h"

namespace gearfray {

std::vector<std::pair<int, int>> FakeSoundHardware::port_writes() const {
  std::vector<std::pair<int, int>> writes;
  for (const auto& event : events) {
    if (event.kind == HardwareEvent::kPortWrite) writes.emplace_back(event.a, event.b);
  }
  return writes;
}

// Counts only tones started, whether or not they were stopped.
int FakeSoundHardware::beeps() const {
  int count = 0;
  for (const auto& event : events) count += event.kind == HardwareEvent::kSpeakerOn;
  return count;
}

void FakeSoundHardware::port_out(std::uint16_t port, std::uint8_t value) {
  events.push_back({HardwareEvent::kPortWrite, port, value});
}

void FakeSoundHardware::io_wait() { events.push_back({HardwareEvent::kIoWait}); }

void FakeSoundHardware::pause_ms(int milliseconds) {
  events.push_back({HardwareEvent::kPause, milliseconds});
  // Gives the total time paused, 36 ms for one beep.
  elapsed_ms += milliseconds;
}

void FakeSoundHardware::speaker_on(int hertz) { events.push_back({HardwareEvent::kSpeakerOn, hertz}); }

void FakeSoundHardware::speaker_off() { events.push_back({HardwareEvent::kSpeakerOff}); }

}  // namespace gearfray
