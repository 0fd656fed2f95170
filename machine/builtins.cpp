/*
 * Keeps the table of built-in names, argument counts and parameter texts, indexed by Builtin
 * value, and the integer mathematics of the pure built-ins. Name lookups walk the table in enum
 * order ignoring letter case, so a name listed more than once, like fire or send, is found first
 * at its earliest entry. sin, cos and tan bring any angle into 0..359 and read tables. atan2
 * binary-searches the quarter sine for the first-quadrant angle, then reflects it into the right
 * quadrant.
 */
#include "machine/builtins.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "machine/sine_table.h"

namespace gearfray::robots {
namespace {

constexpr Cell kDegrees = 360;

// The entries must stay in Builtin order, since builtin_info and builtin_arguments index this
// array by the enum value.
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
    {"id", 0, ""},
    {"alive", 0, ""},
    {"min", 2, "a, b"},
    {"max", 2, "a, b"},
    {"tan", 1, "degrees"},
    {"target_id", 0, ""},
    {"target_heading", 0, ""},
    {"target_speed", 0, ""},
    {"hit_time", 0, ""},
    {"hit_direction", 0, ""},
    {"bumped", 0, ""},
    {"send", 1, "value"},
    {"receive", 0, ""},
    {"print", 1, "value"},
    {"fire", 3, "direction, distance, power"},
    {"reload", 0, ""},
    {"heard", 0, ""},
    {"heard_time", 0, ""},
    {"pinged", 0, ""},
    {"pinged_time", 0, ""},
    {"target_damage", 0, ""},
    {"shell_damage", 0, ""},
    {"shell_time", 0, ""},
    {"died", 0, ""},
    {"died_time", 0, ""},
    {"teammate", 1, "id"},
    {"send", 2, "a, b"},
    {"send", 3, "a, b, c"},
    {"send", 4, "a, b, c, d"},
    {"sender", 0, ""},
    {"message", 1, "i"},
    {"match_number", 0, ""},
    {"matches", 0, ""},
    {"keep", 2, "slot, value"},
    {"kept", 1, "slot"},
}};

// tan(d) * 10000, rounded, for d = 0..89 degrees.
constexpr std::array<Cell, 90> kQuarterTangent = {
    0,     175,   349,   524,   699,   875,   1051,  1228,  1405,  1584,  1763,  1944,
    2126,  2309,  2493,  2679,  2867,  3057,  3249,  3443,  3640,  3839,  4040,  4245,
    4452,  4663,  4877,  5095,  5317,  5543,  5774,  6009,  6249,  6494,  6745,  7002,
    7265,  7536,  7813,  8098,  8391,  8693,  9004,  9325,  9657,  10000, 10355, 10724,
    11106, 11504, 11918, 12349, 12799, 13270, 13764, 14281, 14826, 15399, 16003, 16643,
    17321, 18040, 18807, 19626, 20503, 21445, 22460, 23559, 24751, 26051, 27475, 29042,
    30777, 32709, 34874, 37321, 40108, 43315, 47046, 51446, 56713, 63138, 71154, 81443,
    95144, 114301, 143007, 190811, 286363, 572900};


// The cast to unsigned char keeps tolower defined for bytes above 127.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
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
  // kQuarterSine[90 - a] serves as cos(a), and the products are 64-bit because x and y may reach
  // 2^31. For example, with x == y, cross(45) is 0, so the search stops at 45.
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
  // The sign changes between low - 1 and low, and the side with the smaller magnitude is nearer. A
  // tie goes to low.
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

std::uint8_t builtin_arguments(Builtin builtin) {
  // Out-of-range values, kCount included, give 0 instead of reading past the table.
  return builtin < Builtin::kCount ? kInfo[static_cast<std::size_t>(builtin)].arguments : 0;
}

Builtin find_builtin(std::string_view name) {
  for (int i = 0; i < kBuiltinCount; ++i) {
    if (same_name(kInfo[i].name, name)) return static_cast<Builtin>(i);
  }
  return Builtin::kCount;
}

Builtin find_builtin(std::string_view name, std::size_t arguments) {
  for (int i = 0; i < kBuiltinCount; ++i) {
    if (kInfo[i].arguments == arguments && same_name(kInfo[i].name, name))
      return static_cast<Builtin>(i);
  }
  return Builtin::kCount;
}

// The range starts at this built-in's own count and widens over every entry with the same name.
// fire gives 2..3, send gives 1..4.
BuiltinArity builtin_arity(Builtin builtin) {
  const std::string_view name = builtin_info(builtin).name;
  BuiltinArity arity{builtin_info(builtin).arguments, builtin_info(builtin).arguments};
  for (const BuiltinInfo& info : kInfo) {
    if (info.name != name) continue;
    arity.fewest = std::min<std::size_t>(arity.fewest, info.arguments);
    arity.most = std::max<std::size_t>(arity.most, info.arguments);
  }
  return arity;
}

// % keeps the dividend's sign, so -1 % 360 is -1 and becomes 359. For -2147483648 the remainder is
// -128, giving 232.
Cell normal_degrees(Cell degrees) {
  Cell d = degrees % kDegrees;
  return d < 0 ? d + kDegrees : d;
}

Cell robot_sin(Cell degrees) {
  return sine_of_whole_turn(normal_degrees(degrees));
}

// cos(d) is sin(d + 90). Normalizing first keeps the sum within 90..449.
Cell robot_cos(Cell degrees) { return robot_sin(wrap_add(normal_degrees(degrees), 90)); }

Cell robot_atan2(Cell y, Cell x) {
  if (x == 0 && y == 0) return 0;
  // The magnitudes are 64-bit because -(-2147483648) does not fit in a Cell.
  const std::int64_t ax = x < 0 ? -static_cast<std::int64_t>(x) : x;
  const std::int64_t ay = y < 0 ? -static_cast<std::int64_t>(y) : y;
  const Cell a = first_quadrant_angle(ax, ay);
  Cell angle;
  // The quadrants are reflected by the signs. For example, y = 0 with x < 0 gives a = 0 and 180 -
  // 0 = 180.
  if (x >= 0 && y >= 0)
    angle = a;
  else if (x < 0 && y >= 0)
    angle = 180 - a;
  else if (x < 0)
    angle = 180 + a;
  else
    angle = 360 - a;
  // Turns 360, from a fourth-quadrant angle that rounded to 0, back into 0.
  return normal_degrees(angle);
}

Cell robot_sqrt(Cell n) {
  if (n <= 0) return 0;
  std::uint32_t low = 0;
  // The invariant holds at the start for every n >= 1, and the loop narrows it to adjacent values,
  // so low is the root.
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

Cell robot_tan(Cell degrees) {
  // For example, 225 reduces to 45 and gives 10000. 270 reduces to 90, but its full angle is not
  // 90, so it gives -2147483647.
  const Cell d = normal_degrees(degrees) % 180;  // tan repeats every 180 degrees
  if (d < 90) return kQuarterTangent[d];
  if (d == 90) return normal_degrees(degrees) == 90 ? 2147483647 : -2147483647;
  // For d in 91..179, tan(d) = -tan(180 - d).
  return -kQuarterTangent[180 - d];
}

// wrap_neg leaves -2147483648 as it is.
Cell robot_abs(Cell n) { return n < 0 ? wrap_neg(n) : n; }

}  // namespace gearfray::robots
