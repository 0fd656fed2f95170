/*
 * Computes angles, sines, cosines, square roots and rounded quotients for the field using only
 * 64-bit integer arithmetic. bearing takes the absolute offsets and finds a first-quadrant degree
 * by binary search over a table of half-degree tangents, then mirrors that degree into the
 * quadrant given by the signs of dx and dy. Sine comes from the machine's whole-turn table after
 * normalising the angle, and cosine is sine shifted by a quarter turn.
 */
#include "world/geometry.h"

#include <array>
#include <cstdlib>

#include "machine/sine_table.h"

namespace gearfray::arena {
namespace {

// tan(k + 0.5 degrees) * 2^20, rounded, for k = 0..89: the boundaries at
// which a direction in the first quadrant rounds up to the next degree.
constexpr int kTanShift = 20;
// The entries rise steadily, which the binary search in first_quadrant_bearing relies on.
constexpr std::array<std::int64_t, 90> kHalfDegreeTangent = {
    9151,     27458,    45782,    64134,    82525,    100966,   119470,   138048,   156711,
    175471,   194342,   213335,   232464,   251741,   271180,   290796,   310602,   330615,
    350849,   371320,   392047,   413045,   434334,   455934,   477864,   500145,   522801,
    545854,   569330,   593256,   617658,   642568,   668017,   694037,   720666,   747942,
    775905,   804601,   834075,   864379,   895569,   927702,   960843,   995061,   1030433,
    1067039,  1104969,  1144320,  1185200,  1227725,  1272024,  1318241,  1366531,  1417069,
    1470049,  1525688,  1584226,  1645935,  1711121,  1780129,  1853352,  1931237,  2014296,
    2103118,  2198385,  2300890,  2411560,  2531486,  2661965,  2804544,  2961087,  3133863,
    3325658,  3539933,  3781043,  4054543,  4367633,  4729821,  5153916,  5657610,  6266043,
    7016186,  7964725,  9203233,  10889878, 13323421, 17144066, 24016339, 40043502, 120154908};

constexpr int kQuarter = 90;
constexpr int kHalf = 180;
constexpr int kFull = 360;

// The direction of (ax, ay) with both >= 0, in 0..90: the number of
// half-degree boundaries that it lies on or past.
int first_quadrant_bearing(std::int64_t ax, std::int64_t ay) {
  // Invariant: every boundary below low is one the point lies on or past, and every boundary at or
  // above high is not. For (1, 1), ay << 20 is 1048576, which is past entry 44 (1030433) but not
  // entry 45 (1067039), so the result is 45. When ax is 0, every product is 0, so low climbs to
  // 90.
  int low = 0;
  int high = kQuarter;
  while (low < high) {
    int middle = (low + high) / 2;
    // Comparing ay * 2^20 with tangent * ax stays in integers. Lying on or past boundary middle
    // means the direction is at least middle + 0.5 degrees, so the answer is above middle.
    if ((ay << kTanShift) >= kHalfDegreeTangent[middle] * ax) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

}  // namespace

int normal_degrees(int degrees) {
  // C++ % keeps the sign of the dividend, so a negative input gives -359..-1 here, and 360 is
  // added to it. For example, -1 becomes 359.
  int d = degrees % kFull;
  return d < 0 ? d + kFull : d;
}

int angle_between(int a, int b) {
  // For (5, 355), -350 normalises to 10. For (355, 5), 350 is over 180 and becomes 360 - 350 = 10.
  int d = normal_degrees(a - b);
  return d > kHalf ? kFull - d : d;
}

std::int64_t sin_scaled(int degrees) {
  return robots::sine_of_whole_turn(normal_degrees(degrees));
}

std::int64_t cos_scaled(int degrees) { return sin_scaled(degrees + kQuarter); }

int bearing(std::int64_t dx, std::int64_t dy) {
  // The origin has no direction, so it is given 0.
  if (dx == 0 && dy == 0) return 0;
  int base = first_quadrant_bearing(std::llabs(dx), std::llabs(dy));
  if (dx >= 0 && dy >= 0) return base;
  if (dx < 0 && dy >= 0) return kHalf - base;
  if (dx < 0) return kHalf + base;
  // In the fourth quadrant, normal_degrees turns 360 - 0 into 0. (1000, -1) has base 0 and so
  // gives 0, not 360.
  return normal_degrees(kFull - base);
}

// Works digit by digit in base 4. bit starts at the highest power of four not above n, and r
// gathers the root while being halved each round. For n = 15, bit is 4: n becomes 11 and r becomes
// 4; then with bit 1, 11 >= 5, so n becomes 6 and r becomes 2 + 1 = 3.
std::int64_t isqrt(std::int64_t n) {
  if (n <= 0) return 0;
  std::int64_t r = 0;
  std::int64_t bit = std::int64_t{1} << 62;
  while (bit > n) bit >>= 2;
  while (bit != 0) {
    if (n >= r + bit) {
      n -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
    bit >>= 2;
  }
  return r;
}

std::int64_t divide_rounded(std::int64_t a, std::int64_t b) {
  // Adds half of b to the magnitude before dividing, then restores the sign. For -15 / 10, this
  // gives -((15 + 5) / 10) = -2.
  return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

}  // namespace gearfray::arena
