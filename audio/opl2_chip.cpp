#include "audio/opl2_chip.h"

#include <adplug/nemuopl.h>

#include <algorithm>

#include "audio/opl2.h"

namespace gearfray {

namespace {

constexpr std::uint8_t kWaveformBits = 0x03;

}  // namespace

// The emulator is the OPL3 of the same family in its OPL2-compatible mode,
// which sounds as the YM3812 does (its drums, its noise, its envelopes)
// with one difference: the OPL3 has no waveform-select enable, so the
// YM3812's gate is kept here. While bit 5 of register 0x01 is clear every
// operator plays a sine, whatever its waveform register holds; the values
// written meanwhile are kept and heard once the bit is set again.
Opl2Chip::Opl2Chip(int sample_rate) : emulator_(std::make_unique<CNemuopl>(sample_rate)) {}

Opl2Chip::~Opl2Chip() = default;

void Opl2Chip::write_waveform(int offset) {
  std::uint8_t heard = waveform_select_ ? waveform_[static_cast<std::size_t>(offset)] : 0;
  emulator_->write(opl2::kWaveformBase + offset, heard);
}

void Opl2Chip::write(std::uint8_t reg, std::uint8_t value) {
  if (reg == opl2::kTestRegister) {
    bool enable = (value & opl2::kWaveformSelectEnable) != 0;
    if (enable != waveform_select_) {
      waveform_select_ = enable;
      // Only the operators whose sound changes: each write costs the
      // emulator a moment, as it does the chip.
      for (int offset = 0; offset < opl2::kOperatorOffsetSpan; ++offset) {
        if (opl2::is_operator_offset(offset) && waveform_[static_cast<std::size_t>(offset)] != 0) {
          write_waveform(offset);
        }
      }
    }
    return;  // its other bits are the chip's test modes
  }
  int offset = reg - opl2::kWaveformBase;
  if (offset >= 0 && offset < opl2::kOperatorOffsetSpan) {
    if (opl2::is_operator_offset(offset)) {
      waveform_[static_cast<std::size_t>(offset)] = value & kWaveformBits;
      write_waveform(offset);
    }
    return;
  }
  emulator_->write(reg, value);
}

void Opl2Chip::render(std::int16_t* out, std::size_t frames) {
  // The emulator always makes two channels; in this mode both are the same.
  stereo_.resize(2 * frames);
  emulator_->update(stereo_.data(), static_cast<int>(frames));
  for (std::size_t i = 0; i < frames; ++i) out[i] = stereo_[2 * i];
}

}  // namespace gearfray
