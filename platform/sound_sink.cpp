/*
 * Passes each sound event to every sink the device holds, and builds that list from a
 * comma-separated spec in which auto and off add nothing and trace:PATH adds a trace sink.
 */
#include "platform/sound_sink.h"

#include "platform/trace_sink.h"

namespace gearfray {

void SoundDevice::port_write(std::uint16_t port, std::uint8_t value) {
  for (auto& sink : sinks_) sink->port_write(port, value);
}

void SoundDevice::speaker_on(int hertz) {
  for (auto& sink : sinks_) sink->speaker_on(hertz);
}

void SoundDevice::speaker_off() {
  for (auto& sink : sinks_) sink->speaker_off();
}

void SoundDevice::paused(int milliseconds) {
  for (auto& sink : sinks_) sink->paused(milliseconds);
}

bool configure_sound(std::string_view spec, SoundDevice& device, std::string& error) {
  if (spec.empty()) spec = "auto";
  while (true) {
    // Without a comma, find gives npos and substr takes the rest, so "off,trace:a" is read as
    // "off" and then "trace:a".
    std::size_t comma = spec.find(',');
    std::string_view item = spec.substr(0, comma);
    if (item == "auto" || item == "off") {
      // No sound device is emulated yet: both are silent.
    } else if (item.substr(0, 6) == "trace:" && item.size() > 6) {
      auto sink = TraceSink::open(std::string(item.substr(6)), error);
      // A sink that fails to open stops the parse, and sinks added before it stay in the device.
      if (!sink) return false;
      device.add(std::move(sink));
    } else {
      error = "unknown sound output '" + std::string(item) +
              "' (use auto, off or trace:PATH, separated by commas)";
      return false;
    }
    if (comma == std::string_view::npos) return true;
    spec.remove_prefix(comma + 1);
  }
}

}  // namespace gearfray
