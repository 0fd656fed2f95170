// Integer geometry for the field, the same on every machine: no floating
// point anywhere in a match.
#ifndef GEARFRAY_WORLD_GEOMETRY_H
#define GEARFRAY_WORLD_GEOMETRY_H

#include <cstdint>

namespace gearfray::arena {

// sin and cos of whole degrees, times kTrigScale, rounded.
inline constexpr std::int64_t kTrigScale = 10000;
std::int64_t sin_scaled(int degrees);
std::int64_t cos_scaled(int degrees);

// Any angle brought into 0..359.
int normal_degrees(int degrees);
// The smaller angle between two directions, 0..180.
int angle_between(int a, int b);

// The direction from the origin to (dx, dy) in whole degrees 0..359,
// rounded to the nearest; 0 for (0, 0).
int bearing(std::int64_t dx, std::int64_t dy);

// The largest whole number whose square is at most n; 0 for n <= 0.
std::int64_t isqrt(std::int64_t n);

// a / b rounded to the nearest, halves away from zero; b > 0.
std::int64_t divide_rounded(std::int64_t a, std::int64_t b);

}  // namespace gearfray::arena

#endif
