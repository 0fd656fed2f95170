// The robots' memory between matches: what keep(slot, value) left, kept in
// "memory.dat" of the play folder from one match of a set or a tournament
// to the next. Each robot name (any letter case) has kMemorySlots cells;
// the copies of one robot in a match each start from them, and at the end
// each slot that a copy wrote takes the value it wrote (of several copies
// that wrote one slot, the one last on the command line wins).
//
// The file, version 1, is text:
//   gearfray memory 1
//   robot NAME
//   V0 V1 ... V63
// and the last two lines again for each robot, each line ending in a line
// feed: the name in capitals, the 64 values as whole numbers (-2147483648
// to 2147483647) with one blank between them. A robot whose slots are all
// 0 is left out. A file that breaks any of this is damaged: it is ignored
// whole (the robots start from an empty memory) with a warning, and is
// written over at the end of the match. Deleting it forgets everything.
//
// Library code never reads the file by itself: the program that runs a
// match reads it and hands it to MatchMemory, and a runner that gives none
// (the league) plays every robot from an empty memory.
#ifndef GEARFRAY_MACHINE_MEMORY_FILE_H
#define GEARFRAY_MACHINE_MEMORY_FILE_H

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"

namespace gearfray::robots {

inline constexpr char kMemoryFile[] = "memory.dat";
inline constexpr char kMemoryHeader[] = "gearfray memory 1";
// Robots the file remembers; past it, the ones that played longest ago
// are forgotten.
inline constexpr std::size_t kMaxRememberedRobots = 256;
// The longest name the file holds; a robot with a longer one (or one with
// a control character) is not remembered.
inline constexpr std::size_t kMaxRememberedName = 255;
// The most that is read of the file: room for kMaxRememberedRobots robots.
inline constexpr std::size_t kMaxMemoryFileBytes = 512 * 1024;

using MemorySlots = std::array<Cell, kMemorySlots>;

struct RememberedRobot {
  std::string name;  // in capitals
  MemorySlots slots{};
  bool operator==(const RememberedRobot&) const = default;
};

// The whole memory: the robots that played longest ago first.
struct KeptMemory {
  std::vector<RememberedRobot> robots;
  // The slots of the robot of this name (any letter case), null for none.
  const MemorySlots* find(std::string_view name) const;
  bool operator==(const KeptMemory&) const = default;
};

// The key of a robot's memory: its name in capitals; nullopt for a name
// that cannot be remembered (empty, too long, or with a control character).
std::optional<std::string> memory_key(std::string_view robot_name);

struct ParsedMemory {
  KeptMemory memory;    // empty when damaged
  std::string problem;  // what is wrong with the text, empty when nothing
};
ParsedMemory parse_memory(std::string_view text);
// The text of the file for `memory` (robots with all slots 0 left out).
std::string memory_text(const KeptMemory& memory);

struct MemoryReading {
  KeptMemory memory;
  bool found = false;   // there was a file
  std::string warning;  // "memory.dat is damaged (...): ...", empty when it was sound or missing
};
// Reads the memory file `name` (at most kMaxMemoryFileBytes, an ordinary
// file only); a missing one is an empty memory without a warning.
MemoryReading read_memory_file(const std::string& name);
// Writes it whole, in place of the old file only once the new one is
// written (never through a link); false, the old file left as it was,
// when that fails.
bool write_memory_file(const std::string& name, const KeptMemory& memory);

// The memory of one match: it hands each robot loaded for the match its
// context (the match number and a memory of its own, from its name's
// slots), and after the match gives the memory to keep.
class MatchMemory {
 public:
  MatchMemory(KeptMemory kept, Cell match_number, Cell matches);
  // The context of one more robot of this name in the match.
  MatchContext context_for(std::string_view robot_name);
  // The memory after the match: each slot that a copy wrote takes its
  // value, and the robots of this match move to the end, as the ones that
  // played last.
  KeptMemory after_match() const;

 private:
  struct Copy {
    std::string key;
    std::shared_ptr<RobotMemory> memory;
  };
  KeptMemory kept_;
  Cell match_number_;
  Cell matches_;
  std::vector<Copy> copies_;  // in the order loaded: command-line order
};

}  // namespace gearfray::robots

#endif
