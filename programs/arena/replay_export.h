// A recorded match written out for watching elsewhere: as an asciicast
// recording and as a web page (cast.h, page.h).
#ifndef GEARFRAY_PROGRAMS_ARENA_REPLAY_EXPORT_H
#define GEARFRAY_PROGRAMS_ARENA_REPLAY_EXPORT_H

#include <string>

namespace gearfray::arena {

struct ReplayExport {
  std::string replay_file;
  std::string asciicast;  // where the recording goes, or empty
  std::string html;       // where the page goes, or empty
  int ticks_per_frame = 4;
};

// Reads the replay and writes what was asked for, each file whole; what
// went wrong, in words (naming the file), or empty.
std::string export_replay(const ReplayExport& request);

}  // namespace gearfray::arena

#endif
