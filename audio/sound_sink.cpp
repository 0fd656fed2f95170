/*
 * SoundDevice forwards each signal to every added sink in the order they were added.
 * configure_sound parses a comma-separated list, opening each file sink as its item is read and
 * adding it to the device, and opens the live sink only after every item has parsed. A bad item
 * returns false with the reason in `error`; file sinks opened before it stay in the device.
 */
#include "audio/sound_sink.h"

#include <optional>

#include "audio/dro_sink.h"
#include "audio/live_sink.h"
#include "audio/trace_sink.h"
#include "audio/wav_sink.h"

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

void SoundDevice::ahead(int milliseconds) {
  for (auto& sink : sinks_) sink->ahead(milliseconds);
}

namespace {

// The path after `prefix` when `item` is prefix + a non-empty path.
std::optional<std::string> path_after(std::string_view item, std::string_view prefix) {
  // The prefix with nothing after it ("wav:") gives nullopt, so it falls through to the
  // unknown-output error.
  if (item.size() <= prefix.size() || item.substr(0, prefix.size()) != prefix) return std::nullopt;
  return std::string(item.substr(prefix.size()));
}

}  // namespace

bool configure_sound(std::string_view value, SoundDevice& device, std::string& error) {
  return configure_sound(value, device, error, open_live_sink);
}

bool configure_sound(std::string_view value, SoundDevice& device, std::string& error,
                     LiveSinkOpener open_live) {
  if (value.empty()) value = "auto";
  bool live_wanted = false;
  while (true) {
    std::size_t comma = value.find(',');
    // With no comma left, substr(0, npos) takes the whole rest as the last item.
    std::string_view item = value.substr(0, comma);
    std::unique_ptr<SoundSink> sink;
    // A repeated "auto" only sets the flag again, so the live sink opens at most once; "off" adds
    // nothing but does not cancel an "auto" elsewhere, so "off,auto" still plays live.
    if (item == "auto") {
      live_wanted = true;
    } else if (item == "off") {
    } else if (auto path = path_after(item, "trace:")) {
      if (!(sink = TraceSink::open(*path, error))) return false;
    } else if (auto path = path_after(item, "wav:")) {
      if (!(sink = WavSink::open(*path, error))) return false;
    } else if (auto path = path_after(item, "dro:")) {
      if (!(sink = DroSink::open(*path, error))) return false;
    } else {
      // An empty item, as after a trailing comma, matches none of the forms and ends up here.
      error = "unknown sound output '" + std::string(item) +
              "' (use auto, off, wav:PATH, dro:PATH or trace:PATH, separated by commas)";
      return false;
    }
    if (sink) device.add(std::move(sink));
    if (comma == std::string_view::npos) break;
    // Drops the item and its comma; "off," leaves an empty item for the next round, which is
    // refused.
    value.remove_prefix(comma + 1);
  }
  // The device is opened last, once the whole list is known to be good.
  if (live_wanted) {
    // A nullptr from the opener, when there is no device, simply adds nothing and is not an error.
    if (auto live = open_live()) device.add(std::move(live));
  }
  return true;
}

}  // namespace gearfray
