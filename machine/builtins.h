// The built-in functions of the robot language: their names, the number of
// arguments each takes, and the integer mathematics behind the pure ones.
#ifndef GEARFRAY_MACHINE_BUILTINS_H
#define GEARFRAY_MACHINE_BUILTINS_H

#include <cstdint>
#include <string_view>

#include "machine/arithmetic.h"

namespace gearfray::robots {

enum class Builtin : std::uint8_t {
  kScan,
  kFire,
  kDrive,
  kXpos,
  kYpos,
  kHeading,
  kSpeed,
  kDamage,
  kTime,
  kRandom,
  kSin,
  kCos,
  kAtan2,
  kSqrt,
  kAbs,
  kWait,
  // The second edition's.
  kId,
  kAlive,
  kMin,
  kMax,
  kTan,
  kTargetId,
  kTargetHeading,
  kTargetSpeed,
  kHitTime,
  kHitDirection,
  kBumped,
  kSend,
  kReceive,
  kPrint,
  // The third edition's. fire and send take more than one number of
  // values, each number of them a built-in of its own under one name.
  kFirePower,
  kReload,
  kHeard,
  kHeardTime,
  kPinged,
  kPingedTime,
  kTargetDamage,
  kShellDamage,
  kShellTime,
  kDied,
  kDiedTime,
  kTeammate,
  kSend2,
  kSend3,
  kSend4,
  kSender,
  kMessage,
  kMatchNumber,
  kMatches,
  kKeep,
  kKept,
  kCount
};

inline constexpr int kBuiltinCount = static_cast<int>(Builtin::kCount);
// The built-ins of the first edition, the only ones a version-1 .rac calls.
inline constexpr int kFirstEditionBuiltinCount = static_cast<int>(Builtin::kWait) + 1;
// Those of the second edition, all that a version-2 or -3 .rac calls.
inline constexpr int kSecondEditionBuiltinCount = static_cast<int>(Builtin::kPrint) + 1;
// The built-ins that a robot of `edition` (1, 2 or 3) may call.
constexpr int builtin_count_of_edition(int edition) {
  return edition < 2 ? kFirstEditionBuiltinCount
                     : edition < 3 ? kSecondEditionBuiltinCount : kBuiltinCount;
}

struct BuiltinInfo {
  std::string_view name;
  std::uint8_t arguments;
  std::string_view parameters;  // "direction, width", for messages
};

const BuiltinInfo& builtin_info(Builtin builtin);
// The values that a call of `builtin` takes from the stack; 0 for kCount.
std::uint8_t builtin_arguments(Builtin builtin);
// The built-in of that name (compared without regard to letter case), or
// kCount when there is none; of a name with several, the one of fewest
// values.
Builtin find_builtin(std::string_view name);
// The built-in of that name that takes `arguments` values, or kCount.
Builtin find_builtin(std::string_view name, std::size_t arguments);
// The fewest and the most values that the built-ins of this name take.
struct BuiltinArity {
  std::size_t fewest = 0;
  std::size_t most = 0;
};
BuiltinArity builtin_arity(Builtin builtin);

// sin and cos of whole degrees, times kTrigScale, rounded.
inline constexpr Cell kTrigScale = 10000;
Cell robot_sin(Cell degrees);
Cell robot_cos(Cell degrees);
// The direction, in whole degrees 0..359 (nearest), from the origin to the
// point (x, y); 0 for (0, 0).
Cell robot_atan2(Cell y, Cell x);
// The largest whole number whose square is at most n; 0 for n <= 0.
Cell robot_sqrt(Cell n);
// Any angle brought into 0..359.
Cell normal_degrees(Cell degrees);
// tan of whole degrees, times kTrigScale, rounded; at 90 and 270 degrees,
// where it has no value, the largest and the smallest whole number
// (2147483647 and -2147483647).
Cell robot_tan(Cell degrees);
inline Cell robot_min(Cell a, Cell b) { return a < b ? a : b; }
inline Cell robot_max(Cell a, Cell b) { return a < b ? b : a; }
// |n|; abs(-2147483648) wraps to -2147483648 like every overflow.
Cell robot_abs(Cell n);

}  // namespace gearfray::robots

#endif
