/*
 * Checks that the memory text round-trips, that each kind of damaged text is refused whole, that
 * the file is read and written in a scratch folder (including a write that fails), and how
 * MatchMemory hands out and merges each robot's slots. Expected texts are built from small helpers
 * that set chosen slots or repeat a value.
 */
#include "machine/memory_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lang/test_support.h"
#include "tests/support/scratch.h"

namespace gearfray::robots {
namespace {

// Builds slots that are 0 except for the listed slot and value pairs; a later pair for the same
// slot overwrites an earlier one.
MemorySlots slots_with(std::initializer_list<std::pair<int, Cell>> values) {
  MemorySlots slots{};
  for (const auto& [slot, value] : values) slots[static_cast<std::size_t>(slot)] = value;
  return slots;
}

// Joins count copies of value with single blanks, so numbers(3) gives "0 0 0", the shape of a
// slots line without its line feed.
std::string numbers(int count, const std::string& value = "0") {
  std::string line;
  for (int i = 0; i < count; ++i) line += (i ? " " : "") + value;
  return line;
}

TEST(MemoryFile, KeepsEveryValueThroughItsText) {
  KeptMemory memory;
  // -2147483647 - 1 writes the lowest int32 without a literal that overflows. Together with
  // 2147483647 in ODD NAME, it checks that both ends of the range survive the text.
  memory.robots.push_back({"TANK", slots_with({{0, 1}, {63, -2147483647 - 1}})});
  memory.robots.push_back({"ODD NAME", slots_with({{7, 2147483647}, {8, -5}})});
  const std::string text = memory_text(memory);
  // Cuts the text after its second line feed, leaving the header line and the first robot line.
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
            "gearfray memory 1\nrobot TANK\n");
  const ParsedMemory parsed = parse_memory(text);
  EXPECT_EQ(parsed.problem, "");
  EXPECT_EQ(parsed.memory, memory);
  // A robot with nothing kept is left out; the memory of none is the header.
  memory.robots.push_back({"BLANK", {}});
  // BLANK has all slots 0, so memory_text leaves it out and only two robots read back.
  EXPECT_EQ(parse_memory(memory_text(memory)).memory.robots.size(), 2u);
  EXPECT_EQ(memory_text(KeptMemory{}), "gearfray memory 1\n");
}

TEST(MemoryFile, ADamagedFileIsIgnoredWhole) {
  const std::string head = "gearfray memory 1\n";
  const std::string good = "robot TANK\n" + numbers(64, "3") + "\n";
  const struct {
    const char* name;
    std::string text;
    const char* problem;
  } cases[] = {
      {"empty", "", "line 1: it does not begin with"},
      {"another version", "gearfray memory 2\n" + good, "line 1: it does not begin with"},
      {"no line feed at the end", head + "robot TANK\n" + numbers(64), "line 3: the file ends before"},
      {"a name cut short", head + good + "robot SNI", "line 4: the file ends inside a line"},
      {"no robot line", head + numbers(64) + "\n", "line 2: expected \"robot NAME\""},
      {"a name in small letters", head + "robot tank\n" + numbers(64) + "\n", "line 2: a robot's name"},
      {"a name with a tab", head + "robot A\tB\n" + numbers(64) + "\n", "line 2: a robot's name"},
      {"no name", head + "robot \n" + numbers(64) + "\n", "line 2: a robot's name"},
      {"63 values", head + "robot TANK\n" + numbers(63) + "\n", "line 3: expected 64 whole numbers"},
      {"65 values", head + "robot TANK\n" + numbers(65) + "\n", "line 3: expected 64"},
      {"a value past 32 bits", head + "robot TANK\n2147483648 " + numbers(63) + "\n", "line 3: expected 64"},
      {"two blanks", head + "robot TANK\n0  " + numbers(63) + "\n", "line 3: expected 64"},
      {"a plus sign", head + "robot TANK\n+1 " + numbers(63) + "\n", "line 3: expected 64"},
      {"a blank at the end", head + "robot TANK\n" + numbers(64) + " \n", "line 3: expected 64"},
      {"a carriage return", head + "robot TANK\n" + numbers(64) + "\r\n", "line 3: expected 64"},
      {"a robot twice", head + good + good, "line 4: the robot TANK comes twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedMemory parsed = parse_memory(c.text);
    // rfind(prefix, 0) == 0 holds only when the problem begins with the expected text, so the
    // cases need not spell out whole messages.
    EXPECT_EQ(parsed.problem.rfind(c.problem, 0), 0u) << parsed.problem;
    EXPECT_TRUE(parsed.memory.robots.empty());
  }
  std::string crowded = head;
  // i runs from 0 to kMaxRememberedRobots, 257 robots in all; the last one's name line is 2 + 2 ×
  // 256 = 514.
  for (std::size_t i = 0; i <= kMaxRememberedRobots; ++i)
    crowded += "robot R" + std::to_string(i) + "\n" + numbers(64, "1") + "\n";
  const ParsedMemory too_many = parse_memory(crowded);
  EXPECT_EQ(too_many.problem, "line 514: more than 256 robots");
  EXPECT_TRUE(too_many.memory.robots.empty());
}

TEST(MemoryFile, IsReadFromTheFolderWithAWarningWhenDamaged) {
  testing::TemporaryDirectory folder;
  MemoryReading missing = read_memory_file(kMemoryFile);
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.warning, "");
  EXPECT_TRUE(missing.memory.robots.empty());

  KeptMemory memory;
  memory.robots.push_back({"TANK", slots_with({{5, 9}})});
  ASSERT_TRUE(write_memory_file(kMemoryFile, memory));
  const MemoryReading sound = read_memory_file(kMemoryFile);
  EXPECT_TRUE(sound.found);
  EXPECT_EQ(sound.warning, "");
  EXPECT_EQ(sound.memory, memory);

  folder.put(kMemoryFile, "gearfray memory 1\nrobot TANK\n1 2 3\n");
  const MemoryReading damaged = read_memory_file(kMemoryFile);
  EXPECT_TRUE(damaged.found);
  EXPECT_TRUE(damaged.memory.robots.empty());
  EXPECT_EQ(damaged.warning,
            "memory.dat is damaged (line 3: expected 64 whole numbers with one blank between "
            "them): the robots start from an empty memory");

  // One byte past the limit, all line feeds: it must be refused for its size alone.
  folder.put(kMemoryFile, std::string(kMaxMemoryFileBytes + 1, '\n'));
  EXPECT_NE(read_memory_file(kMemoryFile).warning.find("longer than 524288 bytes"), std::string::npos);

  // A folder in its place is no memory, and is left alone.
  std::filesystem::remove(kMemoryFile);
  // A directory under the file's name: reading finds no file and writing must fail.
  std::filesystem::create_directory(kMemoryFile);
  EXPECT_FALSE(read_memory_file(kMemoryFile).found);
  EXPECT_FALSE(write_memory_file(kMemoryFile, memory));
}

// On a full disk (a file-size limit stands in for one) the memory that
// could not be written leaves the file the last match wrote as it was.
TEST(MemoryFile, AWriteThatFailsLeavesTheOldFileWhole) {
  testing::TemporaryDirectory folder;
  KeptMemory before;
  before.robots.push_back({"TANK", slots_with({{5, 9}})});
  ASSERT_TRUE(write_memory_file(kMemoryFile, before));
  const std::string written = *folder.get(kMemoryFile);
  KeptMemory after = before;
  for (const char* name : {"SNIPER", "TRACKER", "RAMMER"}) after.robots.push_back({name, slots_with({{0, -2147483647}})});
  {
    // The limit allows only ten bytes more than the old text, far less than three more robots
    // need, so writing after fails.
    FileSizeLimit full(static_cast<long>(written.size()) + 10);
    EXPECT_FALSE(write_memory_file(kMemoryFile, after));
  }
  EXPECT_EQ(folder.get(kMemoryFile), written);
  EXPECT_EQ(read_memory_file(kMemoryFile).memory, before);
  EXPECT_FALSE(std::filesystem::exists(std::string(kMemoryFile) + ".part"));
  // Once the limit's scope has ended, the same memory writes and reads back whole.
  ASSERT_TRUE(write_memory_file(kMemoryFile, after));
  EXPECT_EQ(read_memory_file(kMemoryFile).memory, after);
}

TEST(MatchMemory, HandsEachCopyTheSlotsOfItsNameAndKeepsWhatTheyWrote) {
  KeptMemory kept;
  kept.robots.push_back({"TANK", slots_with({{0, 10}, {1, 11}, {2, 12}})});
  kept.robots.push_back({"OLD", slots_with({{0, 1}})});
  kept.robots.push_back({"SNIPER", slots_with({{0, 7}})});
  MatchMemory match(kept, 3, 10);
  // "tank" and "Tank" both key to TANK, so first and second are two copies of one robot, loaded
  // first and third.
  const MatchContext first = match.context_for("tank");
  const MatchContext other = match.context_for("SNIPER");
  const MatchContext second = match.context_for("Tank");
  const MatchContext fresh = match.context_for("NEW");
  EXPECT_EQ(first.match_number, 3);
  EXPECT_EQ(first.matches, 10);
  EXPECT_EQ(first.memory->slots[1], 11);
  EXPECT_EQ(second.memory->slots[2], 12);
  EXPECT_NE(first.memory, second.memory) << "each copy has memory of its own in the match";
  // NEW has no kept slots, so its copy starts with every slot at 0.
  EXPECT_EQ(fresh.memory->slots, MemorySlots{});

  // Both copies write slot 1: the later one wins; slot 0, written by the
  // first only, takes its value; slot 2, written by none, stays.
  auto write = [](const MatchContext& context, int slot, Cell value) {
    context.memory->slots[static_cast<std::size_t>(slot)] = value;
    context.memory->written[static_cast<std::size_t>(slot)] = true;
  };
  write(first, 0, 100);
  write(first, 1, 101);
  write(second, 1, 201);
  write(second, 63, 263);
  write(fresh, 4, 4);
  // OLD did not play and stays in front; TANK, SNIPER and NEW move to the end in first-load order.
  // TANK takes 100 in slot 0 from first, 201 in slot 1 from second (beating 101), keeps 12 in slot
  // 2 and gains 263 in slot 63.
  const KeptMemory after = match.after_match();
  ASSERT_EQ(after.robots.size(), 4u);
  // The robots of this match come last, in the order they were loaded.
  EXPECT_EQ(after.robots[0].name, "OLD");
  EXPECT_EQ(after.robots[1].name, "TANK");
  EXPECT_EQ(after.robots[2].name, "SNIPER");
  EXPECT_EQ(after.robots[3].name, "NEW");
  EXPECT_EQ(after.robots[1].slots, slots_with({{0, 100}, {1, 201}, {2, 12}, {63, 263}}));
  EXPECT_EQ(after.robots[2].slots, slots_with({{0, 7}}));
  EXPECT_EQ(after.robots[3].slots, slots_with({{4, 4}}));
}

TEST(MatchMemory, ForgetsTheRobotsThatPlayedLongestAgoPastTheLimit) {
  KeptMemory kept;
  // Exactly the limit, R0 to R255, each with slot 0 set so that none is dropped as empty.
  for (std::size_t i = 0; i < kMaxRememberedRobots; ++i)
    kept.robots.push_back({"R" + std::to_string(i), slots_with({{0, 1}})});
  MatchMemory match(kept, 1, 1);
  const MatchContext context = match.context_for("NEWCOMER");
  context.memory->slots[0] = 5;
  context.memory->written[0] = true;
  // A name that cannot be a key plays from an empty memory and is not kept.
  const MatchContext unnamed = match.context_for(std::string("BAD\nNAME"));
  unnamed.memory->slots[0] = 5;
  unnamed.memory->written[0] = true;
  const KeptMemory after = match.after_match();
  // 256 kept plus NEWCOMER make 257, one past the limit, so R0, the oldest, goes and R1 is first;
  // the unnamed copy adds nothing.
  ASSERT_EQ(after.robots.size(), kMaxRememberedRobots);
  EXPECT_EQ(after.robots.front().name, "R1");
  EXPECT_EQ(after.robots.back().name, "NEWCOMER");
  // A robot that sets all its slots to 0 is forgotten.
  MatchMemory again(after, 1, 1);
  const MatchContext cleared = again.context_for("NEWCOMER");
  // Writing 0 to its only nonzero slot leaves NEWCOMER all 0, so after_match drops it;
  // find("newcomer") also shows that lookup ignores letter case.
  cleared.memory->slots[0] = 0;
  cleared.memory->written[0] = true;
  EXPECT_EQ(again.after_match().find("newcomer"), nullptr);
}

}  // namespace
}  // namespace gearfray::robots
