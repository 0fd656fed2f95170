// The rules of the game that the player's guide documents: the field, what
// scan, fire and drive accept, speeds, reload, damage and the instruction
// budget. The robot machine keeps to them and the arena plays by them, so
// both take them from here (each brings them into its own namespace); the
// arena's own rules are in world/rules.h.
#ifndef GEARFRAY_RULES_RULES_H
#define GEARFRAY_RULES_RULES_H

#include <cstdint>

namespace gearfray::rules {

// A value of the robot language, as the machine holds it.
using Cell = std::int32_t;

// The arena is a square; x grows to the east, y to the north, both from 0
// to kArenaSize - 1. Directions are whole degrees: 0 east, 90 north,
// 180 west, 270 south (counter-clockwise), always handed over as 0..359.
inline constexpr Cell kArenaSize = 1000;
inline constexpr Cell kFullCircle = 360;

// scan(direction, width) looks `width` degrees either side of `direction`.
inline constexpr Cell kMaxScanWidth = 10;
// fire(direction, distance): the shell bursts at `distance`, at most this far.
inline constexpr Cell kMaxFireRange = 700;
// Ticks between two shots of one robot's cannon.
inline constexpr Cell kReloadTicks = 25;
// Shells of one robot in the air at once.
inline constexpr Cell kMaxShellsInFlight = 2;
// Distance a shell travels in one tick.
inline constexpr Cell kShellUnitsPerTick = 25;
// drive(direction, speed): speed in percent of full speed.
inline constexpr Cell kMaxSpeed = 100;
// Distance a robot at full speed covers in one tick.
inline constexpr Cell kFullSpeedUnitsPerTick = 5;
// A robot changes its heading only while its speed is at most this.
inline constexpr Cell kTurnSpeedLimit = 50;
// Speed changes by at most this much percent per tick.
inline constexpr Cell kAccelerationPerTick = 10;
// Damage in percent; at kMaxDamage the robot is destroyed.
inline constexpr Cell kMaxDamage = 100;
// Damage of a shell bursting this close (units) to a robot, whoever fired it.
inline constexpr Cell kBlastNearRadius = 5;
inline constexpr Cell kBlastNearDamage = 10;
inline constexpr Cell kBlastMidRadius = 20;
inline constexpr Cell kBlastMidDamage = 5;
inline constexpr Cell kBlastFarRadius = 40;
inline constexpr Cell kBlastFarDamage = 3;
// Damage of hitting a wall or another robot; the robot stops (speed 0).
inline constexpr Cell kCollisionDamage = 2;
// Instructions a robot runs in each tick.
inline constexpr Cell kInstructionsPerTick = 1000;
// What a scan costs, in instructions of the tick's budget, for a robot of
// the second edition (a first-edition robot's scan costs 1, as it did).
inline constexpr Cell kScanCost = 50;
// A third-edition robot's scan costs more the wider it looks: a narrow
// track is cheap, a wide search dear (20 at width 0, 120 at width 10).
inline constexpr Cell kScanBaseCost = 20;
inline constexpr Cell kScanCostPerWidth = 10;
constexpr Cell scan_cost(Cell width) { return kScanBaseCost + kScanCostPerWidth * width; }
// fire(direction, distance, power): power from 1 to kMaxShellPower (the
// arena's rules say what each power does; the two-argument fire fires the
// second edition's shell).
inline constexpr Cell kMinShellPower = 1;
inline constexpr Cell kMaxShellPower = 3;
// Robots in one match, and so the ids that teammate(id) asks about.
inline constexpr Cell kMaxRobotsInMatch = 5;
// Values of one team message: send(a) to send(a, b, c, d).
inline constexpr Cell kMaxMessageValues = 4;
// Slots of a robot's memory between matches: keep(slot, value) and
// kept(slot) for slot 0..kMemorySlots-1.
inline constexpr Cell kMemorySlots = 64;
// Numbers waiting for one robot from its team mates; a number sent to a
// full queue pushes out the oldest.
inline constexpr Cell kTeamQueueSize = 16;

// --- The third edition's world (rules edition 3, the default) ---
// The arena plays by one edition's rules: 3, or 2 for the second edition's
// world (GEARFRAY_RULES=2), in which every shell is the second edition's,
// turning is all or nothing, a robot scores for survival only and nothing
// brings a quiet match to its end.
inline constexpr Cell kRulesEditionSecond = 2;
inline constexpr Cell kRulesEditionThird = 3;
inline constexpr Cell kRulesEdition = kRulesEditionThird;

// fire(direction, distance, power): power 1 to 3; the two-argument fire
// fires power kDefaultFirePower, the second edition's shell.
inline constexpr Cell kMinFirePower = kMinShellPower;
inline constexpr Cell kMaxFirePower = kMaxShellPower;
inline constexpr Cell kDefaultFirePower = 2;

// One power's shell: the damage of its burst this close (units) to a robot,
// whoever fired it; the ticks before its gun fires again; how far it flies
// in one tick.
struct ShellPower {
  Cell near_radius, near_damage;
  Cell mid_radius, mid_damage;
  Cell far_radius, far_damage;
  Cell reload_ticks;
  Cell units_per_tick;
};
// Power 1 hits hardest for its reload when the aim is exact, power 3 when
// it is rough, power 2 when the bursts fall 11 to 20 units off (a slow
// mover's); power 2 is the second edition's shell. Power 3's reload is 55
// so that its wide blast does not also outdo power 2 there.
inline constexpr ShellPower kShellPowers[kMaxFirePower] = {
    {4, 8, 10, 4, 20, 2, 12, 25},
    {kBlastNearRadius, kBlastNearDamage, kBlastMidRadius, kBlastMidDamage, kBlastFarRadius,
     kBlastFarDamage, kReloadTicks, kShellUnitsPerTick},
    {8, 16, 35, 8, 70, 4, 55, 25},
};
constexpr const ShellPower& shell_power(Cell power) { return kShellPowers[power - kMinFirePower]; }

// A shell leaving a gun is heard by every other robot: heard() gives the
// direction it came from, off by up to this many degrees for every 100
// units between them (rounded down), either way.
inline constexpr Cell kHeardErrorPer100Units = 3;

// Turning: the heading moves towards the wanted one by at most
// kTurnRateAtRest degrees a tick standing still, kTurnRateAtFullSpeed at
// full speed, and in between in proportion to the speed (rounded down).
inline constexpr Cell kTurnRateAtRest = 45;
inline constexpr Cell kTurnRateAtFullSpeed = 9;

// No stalemates: once no robot has taken damage from another robot for
// kQuietTicks, every robot on the field takes kDrainDamage each
// kDrainInterval ticks until one does again.
inline constexpr Cell kQuietTicks = 400;
inline constexpr Cell kDrainInterval = 4;
inline constexpr Cell kDrainDamage = 1;

// A match's score: kOutlivedPoints for every robot outlived, a point for
// every kDamagePerPoint damage dealt to robots of other teams, and
// kDestroyedPoints for every robot destroyed (its last damage from this one).
inline constexpr Cell kOutlivedPoints = 2;
inline constexpr Cell kDamagePerPoint = 10;
inline constexpr Cell kDestroyedPoints = 2;

// Messages between team mates: one to kMaxMessageValues numbers each
// (above).

}  // namespace gearfray::rules

#endif
