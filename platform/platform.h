// The hub reaches the machine through narrow seams, each handed to the
// code that needs it: the console and keyboard (console.h), running a
// command (command_runner.h), the play folder's files and lock
// (play_folder.h), the clock and pauses (clock.h). PosixPlatform is the
// real implementation of every one of them; fake_platform.h holds a fake
// of each, for tests. Code outside platform/ never calls the operating
// system itself.
//
// What is left here is the sound hardware that the sound effects play on
// when no program installs hardware of its own: the platform that main()
// (or a test) installs for them.
#ifndef GEARFRAY_PLATFORM_PLATFORM_H
#define GEARFRAY_PLATFORM_PLATFORM_H

#include <cstdint>

#include "audio/opl2.h"

namespace gearfray {

// The I/O ports of the AdLib FM chip: register address and data.
inline constexpr std::uint16_t kAdlibAddressPort = opl2::kAddressPort;
inline constexpr std::uint16_t kAdlibDataPort = opl2::kDataPort;

class Platform {
 public:
  virtual ~Platform() = default;

  // --- Sound hardware ---
  virtual void port_out(std::uint16_t port, std::uint8_t value) = 0;
  // The settling time the FM chip needs after a register address write.
  virtual void io_wait() = 0;
  virtual void speaker_on(int hertz) = 0;
  virtual void speaker_off() = 0;
  // The pause between a sound's signals. What is typed meanwhile is kept,
  // unseen, for the reads after it.
  virtual void pause_ms(int milliseconds) = 0;
};

// The sound hardware of the effects: main() installs the real platform,
// tests a fake; nothing but sound/ reaches it. set_platform gives back the
// one installed before (or nullptr), for a scope to put it back.
Platform& platform();
Platform* set_platform(Platform* p);

}  // namespace gearfray

#endif
