// The pseudo-random generator of the hub: the one that the ISO C standard
// gives as its example, so that one seed draws the same numbers everywhere.
#ifndef GEARFRAY_PLATFORM_RANDOM_H
#define GEARFRAY_PLATFORM_RANDOM_H

namespace gearfray {

inline constexpr int kRandomMax = 32767;

void seed_random(unsigned seed);
// The next number, 0 to kRandomMax.
int next_random();

}  // namespace gearfray

#endif
