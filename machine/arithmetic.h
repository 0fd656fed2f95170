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

// Division and remainder by a divisor known before the robot runs (a
// constant of its code), by a multiplication with the divisor's
// reciprocal in place of a division: the same results as robot_div and
// robot_mod, a fraction of the time. `reciprocal` is reciprocal_of(divisor);
// where it is 0 (divisors below 2, or a compiler without 128-bit products)
// the plain operator serves.
#if defined(__SIZEOF_INT128__)
__extension__ using RobotProduct = unsigned __int128;
// 2^64 / divisor, rounded up: with it the quotient of a 32-bit number by
// the divisor is the high 64 bits of their product, and the remainder the
// high 64 bits of the low ones' product with the divisor (both exact for
// every 32-bit dividend and divisor). Only for a divisor of 2 or more
// (negative constant divisors are rare, and cost a sign more).
constexpr std::uint64_t reciprocal_of(Cell divisor) {
  return divisor < 2 ? 0 : ~std::uint64_t{0} / static_cast<std::uint32_t>(divisor) + 1;
}
inline Cell robot_div_by(Cell a, Cell divisor, std::uint64_t reciprocal) {
  if (reciprocal == 0) return robot_div(a, divisor);
  const std::uint32_t magnitude = a < 0 ? 0u - static_cast<std::uint32_t>(a) : static_cast<std::uint32_t>(a);
  const std::uint32_t quotient =
      static_cast<std::uint32_t>((static_cast<RobotProduct>(reciprocal) * magnitude) >> 64);
  // The quotient is below 2^31 here: its sign comes back without overflow.
  return a < 0 ? -static_cast<Cell>(quotient) : static_cast<Cell>(quotient);
}
inline Cell robot_mod_by(Cell a, Cell divisor, std::uint64_t reciprocal) {
  if (reciprocal == 0) return robot_mod(a, divisor);
  const std::uint32_t magnitude = a < 0 ? 0u - static_cast<std::uint32_t>(a) : static_cast<std::uint32_t>(a);
  const std::uint64_t fraction = reciprocal * magnitude;
  const std::uint32_t remainder = static_cast<std::uint32_t>(
      (static_cast<RobotProduct>(fraction) * static_cast<std::uint32_t>(divisor)) >> 64);
  // The remainder has the sign of the dividend, and is below 2^31.
  return a < 0 ? -static_cast<Cell>(remainder) : static_cast<Cell>(remainder);
}
#else
constexpr std::uint64_t reciprocal_of(Cell) { return 0; }
inline Cell robot_div_by(Cell a, Cell divisor, std::uint64_t) { return robot_div(a, divisor); }
inline Cell robot_mod_by(Cell a, Cell divisor, std::uint64_t) { return robot_mod(a, divisor); }
#endif

}  // namespace gearfray::robots

#endif
