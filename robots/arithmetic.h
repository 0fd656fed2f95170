// Integer arithmetic of the robot language. Every operator has a defined
// result for every input: values are 32-bit two's complement and wrap on
// overflow; division and remainder by zero give 0. The compiler folds
// constants with these same functions, so a folded constant and the machine
// always agree.
#ifndef GEARFRAY_ROBOTS_ARITHMETIC_H
#define GEARFRAY_ROBOTS_ARITHMETIC_H

#include <cstdint>
#include <limits>

namespace gearfray::robots {

using Cell = std::int32_t;

inline Cell wrap_add(Cell a, Cell b) {
  return static_cast<Cell>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline Cell wrap_sub(Cell a, Cell b) {
  return static_cast<Cell>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline Cell wrap_mul(Cell a, Cell b) {
  return static_cast<Cell>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
inline Cell wrap_neg(Cell a) { return static_cast<Cell>(0u - static_cast<std::uint32_t>(a)); }

// Truncates toward zero. x / 0 is 0; the one overflowing case,
// -2147483648 / -1, wraps to -2147483648.
inline Cell robot_div(Cell a, Cell b) {
  if (b == 0) return 0;
  if (b == -1) return wrap_neg(a);
  return a / b;
}
// The remainder has the sign of the dividend. x % 0 is 0, x % -1 is 0.
inline Cell robot_mod(Cell a, Cell b) {
  if (b == 0 || b == -1) return 0;
  return a % b;
}

}  // namespace gearfray::robots

#endif
