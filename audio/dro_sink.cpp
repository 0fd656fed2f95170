#include "audio/dro_sink.h"

#include <algorithm>
#include <vector>

#include "audio/opl2.h"

namespace gearfray {

namespace {

constexpr char kSignature[] = "DBRAWOPL";
constexpr std::uint16_t kVersionMajor = 2;
constexpr std::uint16_t kVersionMinor = 0;
constexpr std::uint8_t kHardwareOpl2 = 0;
constexpr std::uint8_t kFormatInterleaved = 0;
constexpr std::uint8_t kNoCompression = 0;
constexpr long kPairsOffset = 12;
constexpr long kLengthMsOffset = 16;
// Codes at or above this select the second chip of a dual or OPL3 setup.
constexpr std::size_t kMaxCodes = 0x80;
constexpr std::uint8_t kNoCode = 0xFF;
// A short delay's value v waits v + 1 ms; a long one's (v + 1) * 256 ms.
constexpr std::uint32_t kShortDelayMaxMs = 256;
constexpr std::uint32_t kLongDelayUnitMs = 256;
constexpr std::uint32_t kLongDelayMaxUnits = 256;

// Every register that shapes the sound, in address order: one code each.
std::vector<std::uint8_t> recorded_registers() {
  std::vector<std::uint8_t> registers;
  for (int reg = 0; reg < 256; ++reg) {
    auto r = static_cast<std::uint8_t>(reg);
    if (opl2::is_sound_register(r)) registers.push_back(r);
  }
  return registers;
}

}  // namespace

std::unique_ptr<DroSink> DroSink::open(const std::string& path, std::string& error) {
  auto file = BinaryFile::create(path, "OPL capture", error);
  if (!file) return nullptr;
  return std::unique_ptr<DroSink>(new DroSink(std::move(file)));
}

DroSink::DroSink(std::unique_ptr<BinaryFile> file) : file_(std::move(file)) {
  std::vector<std::uint8_t> registers = recorded_registers();
  static_assert(kMaxCodes >= 2);
  // The two delay codes follow the register codes.
  registers.resize(std::min(registers.size(), kMaxCodes - 2));
  code_of_.fill(kNoCode);
  for (std::size_t code = 0; code < registers.size(); ++code) {
    code_of_[registers[code]] = static_cast<std::uint8_t>(code);
  }
  auto short_delay = static_cast<std::uint8_t>(registers.size());
  file_->text(std::string_view(kSignature, 8));
  file_->u16(kVersionMajor);
  file_->u16(kVersionMinor);
  file_->u32(0);  // pairs
  file_->u32(0);  // length in ms
  file_->u8(kHardwareOpl2);
  file_->u8(kFormatInterleaved);
  file_->u8(kNoCompression);
  file_->u8(short_delay);
  file_->u8(static_cast<std::uint8_t>(short_delay + 1));
  file_->u8(static_cast<std::uint8_t>(registers.size()));
  file_->bytes(registers.data(), registers.size());
  file_->flush();
  short_delay_code_ = short_delay;
}

DroSink::~DroSink() {
  write_pending_delay();
  update_header();
}

void DroSink::port_write(std::uint16_t port, std::uint8_t value) {
  auto write = ports_.write(port, value);
  if (!write || code_of_[write->reg] == kNoCode) return;
  write_pending_delay();
  file_->u8(code_of_[write->reg]);
  file_->u8(write->value);
  ++pairs_;
}

void DroSink::paused(int milliseconds) {
  if (milliseconds <= 0) return;
  pending_ms_ += static_cast<std::uint32_t>(milliseconds);
  update_header();
}

void DroSink::write_pending_delay() {
  while (pending_ms_ > 0) {
    if (pending_ms_ >= kLongDelayUnitMs) {
      std::uint32_t units = std::min(pending_ms_ / kLongDelayUnitMs, kLongDelayMaxUnits);
      file_->u8(static_cast<std::uint8_t>(short_delay_code_ + 1));
      file_->u8(static_cast<std::uint8_t>(units - 1));
      pending_ms_ -= units * kLongDelayUnitMs;
      total_ms_ += units * kLongDelayUnitMs;
    } else {
      file_->u8(short_delay_code_);
      file_->u8(static_cast<std::uint8_t>(pending_ms_ - 1));
      total_ms_ += pending_ms_;
      pending_ms_ = 0;
    }
    ++pairs_;
  }
  static_assert(kShortDelayMaxMs == kLongDelayUnitMs);
}

// Counts kept current, so the capture is whole up to its last write
// however the program ends.
void DroSink::update_header() {
  file_->patch_u32(kPairsOffset, pairs_);
  file_->patch_u32(kLengthMsOffset, total_ms_);
  file_->flush();
}

}  // namespace gearfray
