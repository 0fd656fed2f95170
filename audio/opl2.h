// The YM3812 (OPL2) FM chip as the program drives it: its two I/O ports,
// the registers that matter to the sound, and its clock.
#ifndef GEARFRAY_AUDIO_OPL2_H
#define GEARFRAY_AUDIO_OPL2_H

#include <cstdint>
#include <initializer_list>

namespace gearfray::opl2 {

// A write to the address port picks the register; the next write to the
// data port sets it.
inline constexpr std::uint16_t kAddressPort = 0x388;
inline constexpr std::uint16_t kDataPort = 0x389;

// The chip runs from a 3.579545 MHz crystal and makes one output sample
// every 72 clocks: its own sample rate, which also scales every pitch:
// f = fnum * kNativeRateHz / 2^(20 - block).
inline constexpr int kClockHz = 3579545;
inline constexpr int kClocksPerSample = 72;
inline constexpr int kNativeRateHz = kClockHz / kClocksPerSample;  // 49716

// Chip-wide registers.
inline constexpr std::uint8_t kTestRegister = 0x01;  // bit 5: waveform select enable
inline constexpr std::uint8_t kWaveformSelectEnable = 0x20;
inline constexpr std::uint8_t kTimer1Register = 0x02;
inline constexpr std::uint8_t kTimer2Register = 0x03;
inline constexpr std::uint8_t kTimerControlRegister = 0x04;
inline constexpr std::uint8_t kCsmNoteSelectRegister = 0x08;
inline constexpr std::uint8_t kRhythmRegister = 0xBD;

// Per-operator register groups: base + operator offset.
inline constexpr std::uint8_t kCharacterBase = 0x20;  // tremolo, vibrato, sustain, KSR, multiplier
inline constexpr std::uint8_t kLevelBase = 0x40;      // key scale level, attenuation
inline constexpr std::uint8_t kAttackDecayBase = 0x60;
inline constexpr std::uint8_t kSustainReleaseBase = 0x80;
inline constexpr std::uint8_t kWaveformBase = 0xE0;
inline constexpr int kOperatorOffsetSpan = 0x16;  // offsets 0x00-0x15, with gaps

// Per-channel register groups: base + channel.
inline constexpr std::uint8_t kFrequencyLowBase = 0xA0;
inline constexpr std::uint8_t kKeyOnBlockBase = 0xB0;  // bit 5 key on, bits 4-2 block
inline constexpr std::uint8_t kFeedbackBase = 0xC0;
inline constexpr int kChannels = 9;

// True for an operator offset that names one of the 18 operators (each
// group of 8 offsets holds 6: 0-5, 8-13, 16-21).
constexpr bool is_operator_offset(int offset) {
  return offset >= 0 && offset < kOperatorOffsetSpan && offset % 8 < 6;
}

// True for the registers that shape the sound: everything but the timers,
// the test register's other bits and the unassigned addresses.
constexpr bool is_sound_register(std::uint8_t reg) {
  if (reg == kTestRegister || reg == kCsmNoteSelectRegister || reg == kRhythmRegister) return true;
  for (std::uint8_t base : {kCharacterBase, kLevelBase, kAttackDecayBase, kSustainReleaseBase, kWaveformBase}) {
    if (reg >= base && reg < base + kOperatorOffsetSpan) return is_operator_offset(reg - base);
  }
  for (std::uint8_t base : {kFrequencyLowBase, kKeyOnBlockBase, kFeedbackBase}) {
    if (reg >= base && reg < base + kChannels) return true;
  }
  return false;
}

}  // namespace gearfray::opl2

#endif
