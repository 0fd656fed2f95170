// A sound sink that renders the whole session into a WAV file (16-bit PCM,
// mono). Time passes only by the program's pauses, so the same signals
// always make the same file; every signal lands on the sample at which the
// pauses before it have brought the stream.
#ifndef GEARFRAY_AUDIO_WAV_SINK_H
#define GEARFRAY_AUDIO_WAV_SINK_H

#include <cstdint>
#include <memory>
#include <string>

#include "audio/binary_file.h"
#include "audio/sound_renderer.h"
#include "audio/sound_sink.h"

namespace gearfray {

class WavSink final : public SoundSink {
 public:
  static std::unique_ptr<WavSink> open(const std::string& path, std::string& error);

  void port_write(std::uint16_t port, std::uint8_t value) override;
  void speaker_on(int hertz) override;
  void speaker_off() override;
  void paused(int milliseconds) override;

 private:
  explicit WavSink(std::unique_ptr<BinaryFile> file);

  std::unique_ptr<BinaryFile> file_;
  SoundRenderer renderer_;
  std::uint32_t data_bytes_ = 0;
};

}  // namespace gearfray

#endif
