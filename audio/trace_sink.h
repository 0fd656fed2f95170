// A sound sink that writes every signal to a text file, one line each:
// "out 388 20", "speaker 1000", "speaker off", "pause 1".
#ifndef GEARFRAY_AUDIO_TRACE_SINK_H
#define GEARFRAY_AUDIO_TRACE_SINK_H

#include <cstdio>
#include <memory>
#include <string>

#include "audio/sound_sink.h"

namespace gearfray {

class TraceSink final : public SoundSink {
 public:
  // Appends to the file at `path`; nullptr and a reason when it cannot.
  static std::unique_ptr<TraceSink> open(const std::string& path, std::string& error);
  ~TraceSink() override;

  void port_write(std::uint16_t port, std::uint8_t value) override;
  void speaker_on(int hertz) override;
  void speaker_off() override;
  void paused(int milliseconds) override;

 private:
  explicit TraceSink(std::FILE* stream) : stream_(stream) {}
  std::FILE* stream_;
};

}  // namespace gearfray

#endif
