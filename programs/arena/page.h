// A replay as one web page that needs nothing beside it and reaches no
// network: the match drawn on a canvas with play, pause, speed, steps and a
// time bar, the panel's figures as the match goes, the end statistics and
// every robot's damage over time. The replay itself travels inside the
// page (and can be saved from it); what the page draws from is the same
// replay unpacked into plain figures, so its script stays small.
#ifndef GEARFRAY_PROGRAMS_ARENA_PAGE_H
#define GEARFRAY_PROGRAMS_ARENA_PAGE_H

#include <string>

#include "replay/replay.h"

namespace gearfray::arena {

// The CSS colours of the robots on the page, by command-line place: those
// of the terminal's screen.
inline constexpr const char* kPageColours[] = {"#e0b000", "#00a8c8", "#20a020", "#c040c0", "#e03030"};

// The figures the page's script draws from, as JSON.
std::string page_data(const Replay& replay, int ticks_per_frame);

// The whole page; `file_name` names the replay (`bytes`, as in its file)
// that it carries.
std::string replay_page(const Replay& replay, const std::string& bytes, const std::string& file_name,
                        int ticks_per_frame);

}  // namespace gearfray::arena

#endif
