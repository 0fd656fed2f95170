// Live playback through the machine's sound device (SDL2's audio, which
// finds PipeWire, PulseAudio or ALSA itself). The program's thread only
// stamps each signal and queues it; the device's thread renders.
#ifndef GEARFRAY_AUDIO_LIVE_SINK_H
#define GEARFRAY_AUDIO_LIVE_SINK_H

#include <memory>

#include "audio/sound_sink.h"

namespace gearfray {

// The sink that plays on the default sound device, or nullptr when no
// device opens. Says nothing on the terminal either way.
std::unique_ptr<SoundSink> open_live_sink();

}  // namespace gearfray

#endif
