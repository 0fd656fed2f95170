// The sound effects: fixed runs of FM chip register settings written pair
// by pair to the AdLib ports, and the input-error beep, which adds a short
// tone on the PC speaker.
#ifndef GEARFRAY_SOUND_SOUND_H
#define GEARFRAY_SOUND_SOUND_H

#include <cstdint>

namespace gearfray {

// The sound switch: 0 silences every register write. main() sets it to 1.
extern std::int16_t soundOn;

// Where the effects' signals go: the hardware that the program installs
// (the hub plays them on its sound device as it pauses, the arena program
// takes an effect's writes with their pauses as a score, to play them on
// its sound clock). With none installed the effects are silent.
class SoundHardware {
 public:
  virtual ~SoundHardware() = default;
  virtual void port_out(std::uint16_t port, std::uint8_t value) = 0;
  virtual void io_wait() = 0;
  virtual void pause_ms(int milliseconds) = 0;
  virtual void speaker_on(int hertz) = 0;
  virtual void speaker_off() = 0;
};
// Installs `hardware` (nullptr: none) and gives back the one it replaces.
SoundHardware* set_sound_hardware(SoundHardware* hardware);

// Each table is a run of (register, value) byte pairs. The names refer to
// the tables' bytes in sound.cpp, whose lists must hold exactly these
// sizes or the program does not compile.
extern const std::uint8_t (&Crash)[84];
extern const std::uint8_t (&Bigcrash)[84];
extern const std::uint8_t (&Moving)[3][40];
extern const std::uint8_t (&Nonoise)[3][16];
extern const std::uint8_t (&Fired)[48];
extern const std::uint8_t (&Smash)[26];
extern const std::uint8_t (&Beep)[36];

// Plays `sound_size` bytes (register, value pairs) of `sound_array`; with
// `end` non-zero, then clears register 0xBD.
void noise(const std::uint8_t* sound_array, std::int16_t sound_size, std::int16_t end);

void beep();               // the input-error signal
void go(std::int16_t id);  // a continuous tone on channel id mod 3
void Stop(std::int16_t id);  // ends the tone on channel id mod 3
void shoot();
void boom();
void bigboom();
void accident();

}  // namespace gearfray

#endif
