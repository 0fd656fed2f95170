// The arena's pseudo-random numbers: the robots' own SplitMix64 generator,
// fully defined by its seed, so a match is the same on every machine.
#ifndef GEARFRAY_ARENA_RANDOM_H
#define GEARFRAY_ARENA_RANDOM_H

#include "robots/splitmix64.h"

namespace gearfray::arena {

using robots::mix64;
using Random = robots::SplitMix64;

}  // namespace gearfray::arena

#endif
