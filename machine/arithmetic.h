// Integer arithmetic of the robot language. Every operator has a defined
// result for every input: values are 32-bit two's complement and wrap on
// overflow; division and remainder by zero give 0. The compiler folds
// constants with these same functions, so a folded constant and the machine
// always agree.
#ifndef GEARFRAY_MACHINE_ARITHMETIC_H
#define GEARFRAY_MACHINE_ARITHMETIC_H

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

// Bit operators work on the 32 bits of two's complement. A shift by n
// multiplies (<<) or divides rounding down (>>) by 2 to the power n, keeping
// the low 32 bits: a shift of 32 places or more leaves 0 (or -1 for >> of a
// negative number), and a negative count shifts the other way.
inline Cell robot_shift_left(Cell a, Cell n);
inline Cell robot_shift_right(Cell a, Cell n) {
  if (n < 0) return n < -31 ? 0 : robot_shift_left(a, -n);
  if (n > 31) return a < 0 ? -1 : 0;
  return a >> n;  // C++20 defines >> of a negative number as rounding down
}
inline Cell robot_shift_left(Cell a, Cell n) {
  if (n < 0) return robot_shift_right(a, n < -31 ? 32 : -n);
  if (n > 31) return 0;
  return static_cast<Cell>(static_cast<std::uint32_t>(a) << n);
}
inline Cell robot_bit_and(Cell a, Cell b) { return a & b; }
inline Cell robot_bit_or(Cell a, Cell b) { return a | b; }
inline Cell robot_bit_xor(Cell a, Cell b) { return a ^ b; }
inline Cell robot_bit_not(Cell a) { return ~a; }

}  // namespace gearfray::robots

#endif
