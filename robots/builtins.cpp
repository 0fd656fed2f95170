/*
 * Holds the name table and the integer mathematics of the robot language's built-ins. Names match
 * in any letter case against a fixed table. Angles are whole degrees normalised to 0..359. Sine
 * and cosine come from a table. atan2 searches for the nearest whole degree in the first quadrant
 * and reflects that angle into the right quadrant. sqrt is a binary search that rounds down.
 */
#include "robots/builtins.h"

#include <array>
#include <cctype>

#include "robots/sine_table.h"

namespace gearfray::robots {
namespace {

constexpr Cell kDegrees = 360;

// The position of each entry is its Builtin value: builtin_info indexes by it and find_builtin
// casts the position back.
constexpr std::array<BuiltinInfo, kBuiltinCount> kInfo = {{
    {"scan", 2, "direction, width"},
    {"fire", 2, "direction, distance"},
    {"drive", 2, "direction, speed"},
    {"xpos", 0, ""},
    {"ypos", 0, ""},
    {"heading", 0, ""},
    {"speed", 0, ""},
    {"damage", 0, ""},
    {"time", 0, ""},
    {"random", 1, "limit"},
    {"sin", 1, "degrees"},
    {"cos", 1, "degrees"},
    {"atan2", 2, "y, x"},
    {"sqrt", 1, "number"},
    {"abs", 1, "number"},
    {"wait", 1, "ticks"},
}};


bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The cast to unsigned char keeps tolower from seeing negative values for bytes above 127.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The angle 0..90 nearest to the direction of (x, y) with x, y >= 0, not
// both 0. sin(a)*x - cos(a)*y grows with a and is r*sin(a - angle), so its
// smallest magnitude marks the nearest whole degree.
Cell first_quadrant_angle(std::int64_t x, std::int64_t y) {
  // Products are taken in 64 bits, since x or y can be as large as 2^31 times a table value.
  auto cross = [&](int a) { return kQuarterSine[a] * x - kQuarterSine[90 - a] * y; };
  int low = 0;
  int high = 90;
  while (low < high) {  // the first a with cross(a) >= 0
    const int middle = (low + high) / 2;
    if (cross(middle) >= 0)
      high = middle;
    else
      low = middle + 1;
  }
  // Takes whichever of low and low - 1 has the smaller magnitude, and a tie keeps low. For (1, 1),
  // cross(45) is 0, so the result is 45.
  if (low > 0) {
    const std::int64_t above = cross(low);
    const std::int64_t below = -cross(low - 1);
    if (below < above) return low - 1;
  }
  return low;
}

}  // namespace

const BuiltinInfo& builtin_info(Builtin builtin) {
  return kInfo[static_cast<std::size_t>(builtin)];
}

Builtin find_builtin(std::string_view name) {
  for (int i = 0; i < kBuiltinCount; ++i) {
    if (same_name(kInfo[i].name, name)) return static_cast<Builtin>(i);
  }
  return Builtin::kCount;
}

Cell normal_degrees(Cell degrees) {
  // % keeps the dividend's sign, so -1 gives 359, and -2147483648 gives -128 + 360 = 232.
  Cell d = degrees % kDegrees;
  return d < 0 ? d + kDegrees : d;
}

Cell robot_sin(Cell degrees) {
  return sine_of_whole_turn(normal_degrees(degrees));
}

// The normalised value is at most 359, so adding 90 never wraps; cos d is sin(d + 90).
Cell robot_cos(Cell degrees) { return robot_sin(wrap_add(normal_degrees(degrees), 90)); }

Cell robot_atan2(Cell y, Cell x) {
  if (x == 0 && y == 0) return 0;
  // Magnitudes are widened to 64 bits so that negating -2147483648 fits.
  const std::int64_t ax = x < 0 ? -static_cast<std::int64_t>(x) : x;
  const std::int64_t ay = y < 0 ? -static_cast<std::int64_t>(y) : y;
  const Cell a = first_quadrant_angle(ax, ay);
  Cell angle;
  // Reflects the first-quadrant angle into the quadrant the signs pick. normal_degrees then turns
  // 360 - 0 into 0.
  if (x >= 0 && y >= 0)
    angle = a;
  else if (x < 0 && y >= 0)
    angle = 180 - a;
  else if (x < 0)
    angle = 180 + a;
  else
    angle = 360 - a;
  return normal_degrees(angle);
}

Cell robot_sqrt(Cell n) {
  if (n <= 0) return 0;
  std::uint32_t low = 0;
  // The 64-bit product keeps middle squared from overflowing. low ends as the root rounded down;
  // for example, 99 gives 9.
  std::uint32_t high = 46341;  // 46341^2 > 2^31 - 1
  while (high - low > 1) {     // invariant: low^2 <= n < high^2
    const std::uint32_t middle = (low + high) / 2;
    if (static_cast<std::uint64_t>(middle) * middle <= static_cast<std::uint64_t>(n))
      low = middle;
    else
      high = middle;
  }
  return static_cast<Cell>(low);
}

// -2147483648 has no positive counterpart and wraps to itself.
Cell robot_abs(Cell n) { return n < 0 ? wrap_neg(n) : n; }

}  // namespace gearfray::robots
