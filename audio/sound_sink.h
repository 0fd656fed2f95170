// Where the sound hardware's signals go: the FM chip's port writes, the PC
// speaker's tone and the passing of time between them. A device fans every
// signal out to any number of sinks, chosen by GEARFRAY_SOUND.
#ifndef GEARFRAY_AUDIO_SOUND_SINK_H
#define GEARFRAY_AUDIO_SOUND_SINK_H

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
  // The signals that follow belong this much later on the sound clock,
  // though the program does not pause: a program that issues timed writes
  // ahead of their time (the arena program's effects) says so between
  // them. A sink whose clock is its pauses takes it as one; live playback
  // sounds what follows that much later than the signals before it, or
  // than now when those have sounded already.
  virtual void ahead(int milliseconds) { paused(milliseconds); }
};

class SoundDevice final : public SoundSink {
 public:
  void add(std::unique_ptr<SoundSink> sink) { sinks_.push_back(std::move(sink)); }
  bool empty() const { return sinks_.empty(); }
  // Finishes and lets go of every sink: files are completed, a live
  // device is closed. The device is silent afterwards.
  void close() { sinks_.clear(); }

  void port_write(std::uint16_t port, std::uint8_t value) override;
  void speaker_on(int hertz) override;
  void speaker_off() override;
  void paused(int milliseconds) override;
  void ahead(int milliseconds) override;

 private:
  std::vector<std::unique_ptr<SoundSink>> sinks_;
};

// Builds the device that a GEARFRAY_SOUND value names: a comma-separated
// list of
//   auto        live playback when a sound device opens, else nothing;
//   off         nothing;
//   wav:PATH    the session rendered to a WAV file;
//   dro:PATH    the FM chip's register stream captured for OPL players;
//   trace:PATH  every signal as a line of text.
// An empty or absent value means "auto". On a bad value returns false and
// says why in `error`.
bool configure_sound(std::string_view value, SoundDevice& device, std::string& error);

// The same, with `open_live` in place of the machine's sound device: it
// returns the live sink, or nullptr when there is no device.
using LiveSinkOpener = std::unique_ptr<SoundSink> (*)();
bool configure_sound(std::string_view value, SoundDevice& device, std::string& error,
                     LiveSinkOpener open_live);

}  // namespace gearfray

#endif
