// Measuring rendered sound in tests: reading WAV files, finding tones and
// where they start and stop.
#ifndef GEARFRAY_AUDIO_AUDIO_TEST_SUPPORT_H
#define GEARFRAY_AUDIO_AUDIO_TEST_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound_sink.h"

namespace gearfray::audio_test {

struct Wav {
  int rate = 0;
  int channels = 0;
  int bits = 0;
  std::vector<std::int16_t> samples;  // the first channel
};
// A 16-bit PCM WAV file, or nothing when the file is not one.
std::optional<Wav> read_wav(const std::string& path);

// The strength of the `hertz` component of samples [begin, end), through
// a Hann window.
double tone_strength(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end,
                     int rate, double hertz);
// The frequency in [low, high] (to a tenth of a hertz) with the greatest
// strength in samples [begin, end).
double strongest_frequency(const std::vector<std::int16_t>& samples, std::size_t begin,
                           std::size_t end, int rate, double low, double high);

// The loudness of each whole millisecond (or each window of `window_ms`),
// its average (any slow drift or standing offset) taken out: what is heard
// of it. Tones below some hundred hertz need windows longer than 1 ms.
std::vector<double> loudness_per_ms(const std::vector<std::int16_t>& samples, int rate, int window_ms = 1);
// The first and one past the last millisecond at which `loudness` is above
// `threshold`; {0, 0} when none is.
struct Span {
  std::size_t begin = 0, end = 0;
};
Span loud_span(const std::vector<double>& loudness, double threshold);
// The first sample from `from` on whose magnitude exceeds `threshold`.
std::optional<std::size_t> first_sample_above(const std::vector<std::int16_t>& samples,
                                              std::size_t from, int threshold);

}  // namespace gearfray::audio_test

#endif
