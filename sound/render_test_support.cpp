/*
 * Feeds recorded hardware events into a sink and records one beep on a fake hardware scope.
 */
#include "sound/render_test_support.h"

namespace gearfray::audio_test {

void replay(const std::vector<HardwareEvent>& events, SoundSink& sink, bool speaker, bool ports) {
  for (const HardwareEvent& e : events) {
    switch (e.kind) {
      case HardwareEvent::kPortWrite:
        if (ports) sink.port_write(static_cast<std::uint16_t>(e.a), static_cast<std::uint8_t>(e.b));
        break;
      case HardwareEvent::kSpeakerOn:
        if (speaker) sink.speaker_on(e.a);
        break;
      case HardwareEvent::kSpeakerOff:
        if (speaker) sink.speaker_off();
        break;
      case HardwareEvent::kPause:
        // Pauses pass through even when speaker or port signals are filtered out, so timing is
        // kept.
        sink.paused(e.a);
        break;
      case HardwareEvent::kIoWait:
        // I/O waits carry no time and reach no sink.
        break;
    }
  }
}

std::vector<HardwareEvent> beep_events() {
  FakeSoundScope fake;
  std::int16_t saved = soundOn;
  soundOn = 1;
  beep();
  // Restores the caller's switch; the scope restores the previous hardware once the events have
  // been returned.
  soundOn = saved;
  return fake->events;
}

}  // namespace gearfray::audio_test
