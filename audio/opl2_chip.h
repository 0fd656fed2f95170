// The emulated YM3812: its register state and the samples it makes. Only
// the chip: the ports, the timing and the output live elsewhere.
#ifndef GEARFRAY_AUDIO_OPL2_CHIP_H
#define GEARFRAY_AUDIO_OPL2_CHIP_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CNemuopl;

namespace gearfray {

class Opl2Chip {
 public:
  // A chip in its power-on state, making `sample_rate` samples a second.
  explicit Opl2Chip(int sample_rate);
  ~Opl2Chip();
  Opl2Chip(const Opl2Chip&) = delete;
  Opl2Chip& operator=(const Opl2Chip&) = delete;

  void write(std::uint8_t reg, std::uint8_t value);
  // The next `frames` mono samples.
  void render(std::int16_t* out, std::size_t frames);

 private:
  void write_waveform(int offset);

  std::unique_ptr<CNemuopl> emulator_;
  bool waveform_select_ = false;
  // What each operator's waveform register holds, heard or not.
  std::array<std::uint8_t, 0x16> waveform_{};
  std::vector<std::int16_t> stereo_;
};

}  // namespace gearfray

#endif
