/*
 * Test helpers that load a 16-bit PCM WAV file as its first channel's samples and measure them.
 * They find the strength of one frequency through a Hann-windowed DFT, search coarse then fine for
 * the strongest frequency, and give per-window loudness with the mean removed. They also give the
 * span of loud windows and the first sample above a level. tone_strength and strongest_frequency
 * share windowed_strength, and loud_span reads the output of loudness_per_ms.
 */
#include "audio/audio_test_support.h"

#include <cmath>
#include <complex>
#include <fstream>
#include <iterator>
#include <numbers>


namespace gearfray::audio_test {

namespace {

// The caller keeps at + 3 inside data; the read_wav checks before each call see to that.
std::uint32_t le32(const std::string& data, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 3])) << 24;
}

std::uint16_t le16(const std::string& data, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(data[at]) |
                                    static_cast<unsigned char>(data[at + 1]) << 8);
}

}  // namespace

std::optional<Wav> read_wav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The 12-byte RIFF header is the tag, a size and the form type; chunks begin right after it.
  if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0 || data.compare(8, 4, "WAVE") != 0) {
    return std::nullopt;
  }
  Wav wav;
  bool have_format = false;
  // Each chunk is an 8-byte header (id, little-endian size) and then its body; a data chunk met
  // before any fmt chunk is skipped like an unknown one.
  for (std::size_t at = 12; at + 8 <= data.size();) {
    std::string id = data.substr(at, 4);
    std::size_t size = le32(data, at + 4);
    std::size_t body = at + 8;
    if (id == "fmt " && size >= 16 && body + 16 <= data.size()) {
      // Format code 1 is uncompressed PCM; any other code is refused.
      if (le16(data, body) != 1) return std::nullopt;
      wav.channels = le16(data, body + 2);
      wav.rate = static_cast<int>(le32(data, body + 4));
      wav.bits = le16(data, body + 14);
      have_format = true;
    } else if (id == "data" && have_format) {
      if (wav.bits != 16 || wav.channels < 1) return std::nullopt;
      // A frame holds one 16-bit sample per channel, so stepping by whole frames keeps only the
      // first channel: stereo steps 4 bytes and reads the first 2.
      std::size_t frame = 2 * static_cast<std::size_t>(wav.channels);
      // A writer that streams may leave the size open: take what is there.
      std::size_t end = std::min(data.size(), body + size);
      for (std::size_t p = body; p + frame <= end; p += frame) {
        wav.samples.push_back(static_cast<std::int16_t>(le16(data, p)));
      }
      return wav;
    }
    // Chunk bodies are padded to an even length, so an odd size skips one extra byte.
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

namespace {

std::vector<double> hann_window(std::size_t n) {
  std::vector<double> window(n);
  for (std::size_t k = 0; k < n; ++k) {
    // The window is zero at both ends; n must be at least 2, since n - 1 divides, and both callers
    // return early before that.
    window[k] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n - 1));
  }
  return window;
}

// The DFT at one frequency, the complex exponential stepped by rotation,
// scaled to the amplitude of a sine at exactly that frequency.
double windowed_strength(const std::int16_t* samples, const std::vector<double>& window, int rate,
                         double hertz) {
  // The phasor is advanced by multiplying it by a fixed rotation each sample, rather than by
  // calling cos and sin every time.
  std::complex<double> sum = 0, turn = std::polar(1.0, -2 * std::numbers::pi * hertz / rate), phasor = 1;
  double window_sum = 0;
  for (std::size_t k = 0; k < window.size(); ++k) {
    sum += samples[k] * window[k] * phasor;
    phasor *= turn;
    window_sum += window[k];
  }
  // Doubling and dividing by the window's sum make a sine of amplitude A at exactly `hertz` come
  // out near A.
  return 2 * std::abs(sum) / window_sum;
}

}  // namespace

double tone_strength(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end,
                     int rate, double hertz) {
  end = std::min(end, samples.size());
  if (end <= begin + 1) return 0;
  return windowed_strength(samples.data() + begin, hann_window(end - begin), rate, hertz);
}

double strongest_frequency(const std::vector<std::int16_t>& samples, std::size_t begin,
                           std::size_t end, int rate, double low, double high) {
  end = std::min(end, samples.size());
  // Fewer than two samples give `low`, just as tone_strength gives 0.
  if (end <= begin + 1) return low;
  std::vector<double> window = hann_window(end - begin);
  // A scan in quarters of the window's resolution, then a fine one around
  // the best of those.
  double coarse = static_cast<double>(rate) / static_cast<double>(end - begin) / 4;
  auto best_in = [&](double from, double to, double step) {
    double best = from, best_strength = -1;
    for (double f = from; f <= to; f += step) {
      double s = windowed_strength(samples.data() + begin, window, rate, f);
      if (s > best_strength) {
        best_strength = s;
        best = f;
      }
    }
    return best;
  };
  // For example, 4800 samples at 48000 Hz resolve 10 Hz, so the coarse step is 2.5 Hz and the fine
  // pass then scans 0.1 Hz steps within 2.5 Hz of the coarse best.
  double rough = best_in(low, high, coarse);
  // The fine range is clamped so that the answer stays within [low, high].
  return best_in(std::max(low, rough - coarse), std::min(high, rough + coarse), 0.1);
}

std::vector<double> loudness_per_ms(const std::vector<std::int16_t>& samples, int rate, int window_ms) {
  // rate / 1000 is an integer division done first: 44100 Hz gives 44 samples a millisecond. A
  // trailing partial window is dropped.
  std::size_t frame = static_cast<std::size_t>(rate / 1000 * window_ms);
  std::vector<double> loudness;
  for (std::size_t at = 0; at + frame <= samples.size(); at += frame) {
    double mean = 0;
    for (std::size_t i = at; i < at + frame; ++i) mean += samples[i];
    mean /= static_cast<double>(frame);
    double power = 0;
    // Subtracting the window's mean takes out any standing offset, so a constant level reads 0 and
    // what remains is the RMS of what varies.
    for (std::size_t i = at; i < at + frame; ++i) power += (samples[i] - mean) * (samples[i] - mean);
    loudness.push_back(std::sqrt(power / static_cast<double>(frame)));
  }
  return loudness;
}

Span loud_span(const std::vector<double>& loudness, double threshold) {
  Span span;
  bool any = false;
  for (std::size_t ms = 0; ms < loudness.size(); ++ms) {
    // Only values strictly above the threshold count; quiet windows between two loud ones still
    // fall inside the span.
    if (loudness[ms] <= threshold) continue;
    if (!any) span.begin = ms;
    any = true;
    span.end = ms + 1;
  }
  return span;
}

std::optional<std::size_t> first_sample_above(const std::vector<std::int16_t>& samples,
                                              std::size_t from, int threshold) {
  for (std::size_t i = from; i < samples.size(); ++i) {
    // The sample promotes to int, so -32768 gives 32768 rather than overflowing.
    if (std::abs(samples[i]) > threshold) return i;
  }
  return std::nullopt;
}

}  // namespace gearfray::audio_test
