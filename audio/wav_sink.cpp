/*
 * Writes a 16-bit mono PCM WAV file: the constructor writes a 44-byte header with zero sizes,
 * signals go to a SoundRenderer without moving time on, and each pause renders that many
 * milliseconds of samples, appends them little-endian and rewrites both size fields.
 */
#include "audio/wav_sink.h"

#include <algorithm>
#include <cstddef>

namespace gearfray {

namespace {

constexpr std::uint16_t kPcmFormat = 1;
constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kBytesPerFrame = kChannels * kBitsPerSample / 8;
constexpr long kRiffSizeOffset = 4;
// Offsets in the 44-byte header: the RIFF size follows "RIFF", the data size follows "data".
constexpr long kDataSizeOffset = 40;
// Header bytes covered by the RIFF size: 44 less the 8 of "RIFF" and the size field itself.
constexpr std::uint32_t kHeaderBytesAfterRiffSize = 36;
// The RIFF sizes are 32-bit: past this the file stops growing (at 48 kHz
// after some six hours of pauses) and stays a valid file.
constexpr std::uint32_t kMaxDataBytes = 0xFFFFFFFFu - kHeaderBytesAfterRiffSize - 8;

}  // namespace

std::unique_ptr<WavSink> WavSink::open(const std::string& path, std::string& error) {
  auto file = BinaryFile::create(path, "sound file", error);
  if (!file) return nullptr;
  return std::unique_ptr<WavSink>(new WavSink(std::move(file)));
}

WavSink::WavSink(std::unique_ptr<BinaryFile> file) : file_(std::move(file)) {
  file_->text("RIFF");
  file_->u32(kHeaderBytesAfterRiffSize);
  file_->text("WAVE");
  file_->text("fmt ");
  // Length of the fmt chunk body for PCM.
  file_->u32(16);
  file_->u16(kPcmFormat);
  file_->u16(kChannels);
  file_->u32(kSampleRate);
  // Byte rate: 48000 × 2 = 96000 bytes a second.
  file_->u32(kSampleRate * kBytesPerFrame);
  file_->u16(kBytesPerFrame);
  file_->u16(kBitsPerSample);
  file_->text("data");
  file_->u32(0);
  file_->flush();
}

void WavSink::port_write(std::uint16_t port, std::uint8_t value) {
  renderer_.apply({SoundEvent::Kind::kPortWrite, port, value});
}

void WavSink::speaker_on(int hertz) { renderer_.apply({SoundEvent::Kind::kSpeakerOn, 0, hertz}); }

void WavSink::speaker_off() { renderer_.apply({SoundEvent::Kind::kSpeakerOff}); }

void WavSink::paused(int milliseconds) {
  // A zero or negative pause writes nothing and leaves the header as it was.
  if (milliseconds <= 0) return;
  // For example 10 ms gives 480 frames, rendered in chunks of up to 4096.
  std::size_t frames = static_cast<std::size_t>(milliseconds) * kSamplesPerMs;
  constexpr std::size_t kChunk = 4096;
  std::int16_t samples[kChunk];
  while (frames > 0 && data_bytes_ < kMaxDataBytes) {
    // The third bound stops at the cap 4294967295 − 36 − 8 = 4294967251; that cap is odd while
    // data_bytes_ stays even, so the last lone byte is never filled, n becomes 0 and the loop
    // ends.
    std::size_t n = std::min({frames, kChunk, std::size_t{(kMaxDataBytes - data_bytes_) / kBytesPerFrame}});
    if (n == 0) break;
    renderer_.render(samples, n);
    std::uint8_t little_endian[kChunk * kBytesPerFrame];
    for (std::size_t i = 0; i < n; ++i) {
      auto sample = static_cast<std::uint16_t>(samples[i]);
      // Low byte first, as WAV requires, whatever the host's byte order.
      little_endian[2 * i] = static_cast<std::uint8_t>(sample);
      little_endian[2 * i + 1] = static_cast<std::uint8_t>(sample >> 8);
    }
    file_->bytes(little_endian, n * kBytesPerFrame);
    data_bytes_ += static_cast<std::uint32_t>(n * kBytesPerFrame);
    frames -= n;
  }
  // Sizes kept current, so the file is whole however the program ends.
  file_->patch_u32(kRiffSizeOffset, kHeaderBytesAfterRiffSize + data_bytes_);
  file_->patch_u32(kDataSizeOffset, data_bytes_);
  file_->flush();
}

}  // namespace gearfray
