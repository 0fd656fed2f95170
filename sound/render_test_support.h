// The effects' signals as the tests render them: recorded on the fake
// sound hardware, then played into a sink.
#ifndef GEARFRAY_SOUND_RENDER_TEST_SUPPORT_H
#define GEARFRAY_SOUND_RENDER_TEST_SUPPORT_H

#include <vector>

#include "audio/sound_sink.h"
#include "sound/fake_sound.h"

namespace gearfray::audio_test {

// Plays what the fake sound hardware recorded into `sink`, as the hub's
// sound output forwards it; the speaker's or the ports' signals can be
// left out.
void replay(const std::vector<HardwareEvent>& events, SoundSink& sink, bool speaker = true,
            bool ports = true);
// The signals of one beep() with the sound switched on.
std::vector<HardwareEvent> beep_events();

}  // namespace gearfray::audio_test

#endif
