// The sound hardware for tests: every signal recorded in order, the pauses
// with them, and a scope that installs it and puts back what was there.
#ifndef GEARFRAY_SOUND_FAKE_SOUND_H
#define GEARFRAY_SOUND_FAKE_SOUND_H

#include <cstdint>
#include <utility>
#include <vector>

#include "sound/sound.h"

namespace gearfray {

// One recorded signal of the sound hardware.
struct HardwareEvent {
  enum Kind { kPortWrite, kIoWait, kSpeakerOn, kSpeakerOff, kPause };
  Kind kind;
  int a = 0;  // port, frequency or milliseconds
  int b = 0;  // value written to a port
  bool operator==(const HardwareEvent&) const = default;
};

class FakeSoundHardware final : public SoundHardware {
 public:
  std::vector<HardwareEvent> events;
  std::int64_t elapsed_ms = 0;  // advanced by every pause
  // Only the port writes of `events`, as (port, value).
  std::vector<std::pair<int, int>> port_writes() const;
  int beeps() const;  // speaker tones started

  void port_out(std::uint16_t port, std::uint8_t value) override;
  void io_wait() override;
  void pause_ms(int milliseconds) override;
  void speaker_on(int hertz) override;
  void speaker_off() override;
};

// Installs a FakeSoundHardware for one scope, then puts back the hardware
// installed before.
class FakeSoundScope {
 public:
  FakeSoundScope() : previous_(set_sound_hardware(&fake_)) {}
  ~FakeSoundScope() { set_sound_hardware(previous_); }
  FakeSoundScope(const FakeSoundScope&) = delete;
  FakeSoundScope& operator=(const FakeSoundScope&) = delete;
  FakeSoundHardware& operator*() { return fake_; }
  FakeSoundHardware* operator->() { return &fake_; }

 private:
  FakeSoundHardware fake_;
  SoundHardware* previous_;
};

}  // namespace gearfray

#endif
