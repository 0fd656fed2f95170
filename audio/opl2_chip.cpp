#include "audio/opl2_chip.h"

#include <adplug/emuopl.h>

#include <mutex>

namespace gearfray {

namespace {

// The emulator keeps some of its working state in globals shared by every
// instance, so two chips (a live one and a file's) never run at once.
std::mutex& emulator_lock() {
  static std::mutex* lock = new std::mutex;  // never destroyed: outlives any audio thread
  return *lock;
}

}  // namespace

// This emulator honours the waveform-select enable bit of register 0x01 as
// the YM3812 does (the OPL3 emulators let every waveform through).
Opl2Chip::Opl2Chip(int sample_rate) {
  std::lock_guard<std::mutex> hold(emulator_lock());
  emulator_ = std::make_unique<CEmuopl>(sample_rate, /*bit16=*/true, /*usestereo=*/false);
  emulator_->settype(Copl::TYPE_OPL2);
  emulator_->init();
}

Opl2Chip::~Opl2Chip() {
  std::lock_guard<std::mutex> hold(emulator_lock());
  emulator_.reset();
}

void Opl2Chip::write(std::uint8_t reg, std::uint8_t value) {
  std::lock_guard<std::mutex> hold(emulator_lock());
  emulator_->write(reg, value);
}

void Opl2Chip::render(std::int16_t* out, std::size_t frames) {
  std::lock_guard<std::mutex> hold(emulator_lock());
  emulator_->update(out, static_cast<int>(frames));
}

}  // namespace gearfray
