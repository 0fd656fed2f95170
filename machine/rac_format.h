// The .rac file: a compiled robot on disk. Its layout is described in
// docs/rac-format.md. write_rac() turns the compiler's Program into bytes;
// load_rac() checks every byte of a file (header, checksum, every section,
// every instruction, the stack use of every path through the code) and
// refuses anything that the machine could not run safely.
#ifndef GEARFRAY_MACHINE_RAC_FORMAT_H
#define GEARFRAY_MACHINE_RAC_FORMAT_H

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/program.h"

namespace gearfray::robots {

inline constexpr char kRacMagic[4] = {'G', 'R', 'A', 'C'};
// The version that write_rac() writes for a third-edition robot. The
// loader reads every version from 1 up to it: version 1 is the first
// edition's, version 2 the second's, version 3 adds to version 2 the
// names of each function's locals for the debugger (which change nothing
// of how the robot runs), and version 4, of the same layout as 3, is the
// third edition's, with its built-ins and its costs. Version 5, of the
// same layout and edition as 4, holds the code in wide instructions
// (opcodes.h, widen.h), each a run of the narrow ones that costs what they
// cost; a robot of version 4 and the same robot of version 5 play alike.
inline constexpr std::uint16_t kRacVersion = 5;
inline constexpr std::uint16_t kFirstVersionWithWideInstructions = 5;
inline constexpr std::uint16_t kOldestRacVersion = 1;
inline constexpr std::uint16_t kFirstVersionWithLocalNames = 3;
inline constexpr std::uint16_t kLastSecondEditionRacVersion = 3;
inline constexpr std::size_t kRacHeaderSize = 16;

// Limits of a compiled robot; the compiler keeps inside them and the loader
// refuses anything larger.
inline constexpr std::uint32_t kMaxInstructions = 1u << 20;
inline constexpr std::uint32_t kMaxGlobalCells = 1u << 16;
inline constexpr std::uint32_t kMaxFunctions = 1u << 12;
inline constexpr std::uint32_t kMaxConstants = 1u << 16;
inline constexpr std::uint32_t kMaxFiles = 256;
inline constexpr std::uint32_t kMaxNameLength = 255;
// The last line that a source file of at most 1 MB (all the compiler
// reads of one file) can have; a line table naming a later one, or line 0,
// is damaged.
inline constexpr std::uint32_t kMaxSourceLine = (1u << 20) + 1;

// The version write_rac() writes for a robot of `edition`: 1 for the
// first edition, 3 for the second, kRacVersion for the third.
std::uint16_t rac_version_for(std::uint16_t edition);
// The edition of the robots that a file of `version` holds.
std::uint16_t edition_of_rac_version(std::uint16_t version);

// The bytes of a .rac file for a program made by the compiler (its kConst
// operands index its constants), of the version of its edition.
std::vector<std::uint8_t> write_rac(const Program& program);
// The same in the layout of `version` (a version below 3 leaves out the
// local names), for tests of older files.
std::vector<std::uint8_t> write_rac_version(const Program& program, std::uint16_t version);

struct LoadResult {
  std::shared_ptr<const Program> program;  // null when refused
  std::string error;                       // why it was refused
  explicit operator bool() const { return program != nullptr; }
};

LoadResult load_rac(std::span<const std::uint8_t> bytes);

// The limits above that the code of a program can pass, for the compiler
// to report at the source line of the instruction where it does.
enum class CodeLimit { kInstructions, kConstants, kStack, kSourceLine };
struct CodeLimitPassed {
  CodeLimit limit;
  std::uint32_t instruction;  // the first instruction past the limit
};
// The first code limit that `program`, as the compiler made it (its kConst
// operands index its constants, numbered in the order of first use), passes.
// Sets the stack need of each function checked, as the loader does.
std::optional<CodeLimitPassed> code_limit_passed(Program& program);

// The largest .rac file that load_robot() reads.
inline constexpr std::size_t kMaxRacBytes = 32u << 20;

// Loads the compiled robot `robot_name` from the file robot_name + ".rac"
// of the current directory, found whatever its letter case, as the arena
// programs do with the names on their command line.
LoadResult load_robot(std::string_view robot_name);

// FNV-1a over the bytes, as the header's checksum.
std::uint32_t rac_checksum(std::span<const std::uint8_t> bytes);

}  // namespace gearfray::robots

#endif
