// The emulated YM3812: its register state and the samples it makes. Only
// the chip: the ports, the timing and the output live elsewhere.
#ifndef GEARFRAY_AUDIO_OPL2_CHIP_H
#define GEARFRAY_AUDIO_OPL2_CHIP_H

#include <cstddef>
#include <cstdint>
#include <memory>

class CEmuopl;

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
  std::unique_ptr<CEmuopl> emulator_;
};

}  // namespace gearfray

#endif
