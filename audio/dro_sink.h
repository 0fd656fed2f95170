// A sound sink that records the FM chip's register stream as a DOSBox Raw
// OPL capture, version 2.0, which OPL players replay. The PC speaker is no
// part of the chip and is not recorded; nor are writes that make no sound
// (the timers, unassigned registers), which would only mislead a player.
// Time passes only by the program's pauses, as delays of whole ms.
#ifndef GEARFRAY_AUDIO_DRO_SINK_H
#define GEARFRAY_AUDIO_DRO_SINK_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/binary_file.h"
#include "audio/port_decoder.h"
#include "audio/sound_sink.h"

namespace gearfray {

class DroSink final : public SoundSink {
 public:
  static std::unique_ptr<DroSink> open(const std::string& path, std::string& error);
  ~DroSink() override;

  void port_write(std::uint16_t port, std::uint8_t value) override;
  void speaker_on(int) override {}
  void speaker_off() override {}
  void paused(int milliseconds) override;

 private:
  explicit DroSink(std::unique_ptr<BinaryFile> file);
  void write_pending_delay();
  void update_header();

  std::unique_ptr<BinaryFile> file_;
  PortDecoder ports_;
  // The capture's code for each register, or kNoCode for one not recorded.
  std::array<std::uint8_t, 256> code_of_{};
  std::uint32_t pairs_ = 0;
  std::uint32_t total_ms_ = 0;
  std::uint32_t pending_ms_ = 0;
  std::uint8_t short_delay_code_ = 0;
};

}  // namespace gearfray

#endif
