// Where the sound hardware's signals go: the FM chip's port writes, the PC
// speaker's tone and the passing of time between them. A device fans every
// signal out to any number of sinks, chosen by GEARFRAY_SOUND.
#ifndef GEARFRAY_PLATFORM_SOUND_SINK_H
#define GEARFRAY_PLATFORM_SOUND_SINK_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gearfray {

class SoundSink {
 public:
  virtual ~SoundSink() = default;
  virtual void port_write(std::uint16_t port, std::uint8_t value) = 0;
  virtual void speaker_on(int hertz) = 0;
  virtual void speaker_off() = 0;
  // The program has just paused for this long: time for the sound to go on.
  virtual void paused(int milliseconds) = 0;
};

class SoundDevice final : public SoundSink {
 public:
  void add(std::unique_ptr<SoundSink> sink) { sinks_.push_back(std::move(sink)); }
  bool empty() const { return sinks_.empty(); }

  void port_write(std::uint16_t port, std::uint8_t value) override;
  void speaker_on(int hertz) override;
  void speaker_off() override;
  void paused(int milliseconds) override;

 private:
  std::vector<std::unique_ptr<SoundSink>> sinks_;
};

// Builds the device that a GEARFRAY_SOUND value names: a comma-separated
// list of "auto", "off" and "trace:PATH". An empty or absent value means
// "auto". On a bad value returns false and says why in `error`.
bool configure_sound(std::string_view spec, SoundDevice& device, std::string& error);

}  // namespace gearfray

#endif
