// The hub's sound hardware: the effects' port writes and speaker tones go
// straight to a sound sink (the device that GEARFRAY_SOUND chooses), and
// their pauses are the program's own, handed in by whoever starts the hub.
#ifndef GEARFRAY_SOUND_SOUND_OUTPUT_H
#define GEARFRAY_SOUND_SOUND_OUTPUT_H

#include <functional>

#include "audio/sound_sink.h"
#include "sound/sound.h"

namespace gearfray {

class SoundOutput final : public SoundHardware {
 public:
  // `pause` pauses the program; the sink learns of the time that passes
  // from the program's clock, which tells it of every pause.
  SoundOutput(SoundSink& sink, std::function<void(int)> pause)
      : sink_(sink), pause_(std::move(pause)) {}

  void port_out(std::uint16_t port, std::uint8_t value) override { sink_.port_write(port, value); }
  void io_wait() override;
  void pause_ms(int milliseconds) override { pause_(milliseconds); }
  void speaker_on(int hertz) override { sink_.speaker_on(hertz); }
  void speaker_off() override { sink_.speaker_off(); }

 private:
  SoundSink& sink_;
  std::function<void(int)> pause_;
};

}  // namespace gearfray

#endif
