/*
 * Reads, checks and writes the text of the robots' memory file, and tracks one match's copies of
 * each robot's memory so that the slots they wrote can be folded back into the kept memory.
 * parse_memory walks the text with next_line and parse_slots and stops at the first fault with a
 * "line N: ..." message from damaged. memory_text writes the same format back. read_memory_file
 * and write_memory_file wrap these around the file system. Every robot must get its context_for
 * before after_match is called, since after_match sees only the copies recorded by then.
 */
#include "machine/memory_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "files/line_file.h"
#include "files/ordinary_file.h"

namespace gearfray::robots {
namespace {

// Bytes below the blank, plus DEL. The cast to unsigned char keeps bytes above 0x7f, which are
// negative where char is signed, from counting as control characters.
bool control_character(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < ' ' || u == 0x7f;
}

// Only ASCII a to z change, so "Tank" and "tank" both give "TANK" and every other byte passes
// unchanged.
std::string upper(std::string_view text) {
  std::string key(text);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

// Takes the next line (without its line feed) off `text`; nullopt when no
// line feed ends it.
std::optional<std::string_view> next_line(std::string_view& text) {
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end + 1);
  return line;
}

// 64 whole numbers with one blank between them.
std::optional<MemorySlots> parse_slots(std::string_view line) {
  MemorySlots slots{};
  const char* at = line.data();
  const char* const end = line.data() + line.size();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (i > 0) {
      // Each value after the first needs exactly one blank before it. A second blank reaches
      // from_chars, which reads no digits there and fails.
      if (at == end || *at != ' ') return std::nullopt;
      ++at;
    }
    if (at != end && *at == '+') return std::nullopt;  // from_chars takes no '+', say so plainly
    std::int32_t value = 0;
    // from_chars reports result_out_of_range for values outside int32, such as 2147483648, so they
    // are refused rather than wrapped.
    const auto [stop, error] = std::from_chars(at, end, value);
    if (error != std::errc() || stop == at) return std::nullopt;
    slots[i] = value;
    at = stop;
  }
  // Anything left after the 64th value (a trailing blank, a 65th number or a carriage return)
  // damages the line.
  if (at != end) return std::nullopt;
  return slots;
}

// Every failure carries an empty memory, so a damaged text gives no robots at all.
ParsedMemory damaged(std::size_t line, const std::string& what) {
  return ParsedMemory{{}, "line " + std::to_string(line) + ": " + what};
}

}  // namespace

const MemorySlots* KeptMemory::find(std::string_view name) const {
  const std::string key = upper(name);
  for (const RememberedRobot& robot : robots) {
    if (robot.name == key) return &robot.slots;
  }
  return nullptr;
}

std::optional<std::string> memory_key(std::string_view robot_name) {
  // A name of 1 to kMaxRememberedName bytes with no control character; the limit counts bytes, not
  // letters.
  if (robot_name.empty() || robot_name.size() > kMaxRememberedName ||
      std::any_of(robot_name.begin(), robot_name.end(), control_character))
    return std::nullopt;
  return upper(robot_name);
}

ParsedMemory parse_memory(std::string_view text) {
  std::optional<std::string_view> header = next_line(text);
  if (!header || *header != kMemoryHeader)
    return damaged(1, std::string("it does not begin with \"") + kMemoryHeader + "\"");
  ParsedMemory parsed;
  std::size_t line = 1;
  while (!text.empty()) {
    ++line;
    const std::optional<std::string_view> robot = next_line(text);
    if (!robot) return damaged(line, "the file ends inside a line");
    constexpr std::string_view kRobot = "robot ";
    if (robot->substr(0, kRobot.size()) != kRobot) return damaged(line, "expected \"robot NAME\"");
    const std::string_view name = robot->substr(kRobot.size());
    const std::optional<std::string> key = memory_key(name);
    // Requiring the key to equal the name means a name in the file must already be in capitals;
    // "robot tank" is damaged, not folded.
    if (!key || *key != name) return damaged(line, "a robot's name is not one the file can hold");
    if (parsed.memory.find(name)) return damaged(line, "the robot " + *key + " comes twice");
    // Checked before the push, so exactly kMaxRememberedRobots robots are taken and the next is
    // refused.
    if (parsed.memory.robots.size() == kMaxRememberedRobots)
      return damaged(line, "more than " + std::to_string(kMaxRememberedRobots) + " robots");
    ++line;
    const std::optional<std::string_view> values = next_line(text);
    if (!values) return damaged(line, "the file ends before the slots of " + *key);
    const std::optional<MemorySlots> slots = parse_slots(*values);
    if (!slots)
      return damaged(line, "expected " + std::to_string(kMemorySlots) +
                               " whole numbers with one blank between them");
    // Robots keep file order, which KeptMemory treats as oldest first. A robot whose slots are all
    // 0 is accepted here even though memory_text never writes one.
    parsed.memory.robots.push_back(RememberedRobot{*key, *slots});
  }
  return parsed;
}

std::string memory_text(const KeptMemory& memory) {
  std::string text = std::string(kMemoryHeader) + "\n";
  for (const RememberedRobot& robot : memory.robots) {
    // Leaving out all-zero robots means the text reads back as the same memory minus those robots.
    if (std::all_of(robot.slots.begin(), robot.slots.end(), [](Cell v) { return v == 0; })) continue;
    text += "robot " + robot.name + "\n";
    for (std::size_t i = 0; i < robot.slots.size(); ++i) {
      if (i > 0) text += ' ';
      text += std::to_string(robot.slots[i]);
    }
    text += '\n';
  }
  return text;
}

MemoryReading read_memory_file(const std::string& name) {
  MemoryReading reading;
  const std::optional<std::string> text = files::read_file(name, kMaxMemoryFileBytes);
  if (!text) return reading;  // missing (or no ordinary file): nothing remembered
  reading.found = true;
  std::string problem;
  // A text over the limit is reported as damaged and is not parsed.
  if (text->size() > kMaxMemoryFileBytes) {
    problem = "it is longer than " + std::to_string(kMaxMemoryFileBytes) + " bytes";
  } else {
    ParsedMemory parsed = parse_memory(*text);
    problem = std::move(parsed.problem);
    reading.memory = std::move(parsed.memory);
  }
  if (!problem.empty())
    reading.warning = name + " is damaged (" + problem +
                      "): the robots start from an empty memory";
  return reading;
}

bool write_memory_file(const std::string& name, const KeptMemory& memory) {
  // A new file renamed over the old one: a write that fails (a full disk)
  // leaves the memory as the last match kept it, never none.
  return files::replace_file(name, memory_text(memory));
}

MatchMemory::MatchMemory(KeptMemory kept, Cell match_number, Cell matches)
    : kept_(std::move(kept)), match_number_(match_number), matches_(matches) {}

MatchContext MatchMemory::context_for(std::string_view robot_name) {
  // The context handed to the robot and the Copy kept here share one RobotMemory, so after_match
  // sees the slots and written flags the robot changed during the match.
  auto memory = std::make_shared<RobotMemory>();
  const std::optional<std::string> key = memory_key(robot_name);
  // A name that cannot be a key still plays from zeroed slots but is not recorded, so nothing it
  // writes is kept.
  if (key) {
    if (const MemorySlots* slots = kept_.find(*key)) memory->slots = *slots;
    // There is one Copy per call, so "tank" and "Tank" get separate memories under the one key
    // TANK.
    copies_.push_back(Copy{*key, memory});
  }
  return MatchContext{match_number_, matches_, memory};
}

KeptMemory MatchMemory::after_match() const {
  KeptMemory after = kept_;
  std::vector<RememberedRobot> played;
  // played holds one entry per key, in the order of its first copy, starting from the kept slots
  // or from zeros. Each copy overwrites only the slots it flagged as written, so of two copies
  // writing one slot, the later wins.
  for (const Copy& copy : copies_) {
    auto in_after = std::find_if(after.robots.begin(), after.robots.end(),
                                 [&](const RememberedRobot& r) { return r.name == copy.key; });
    auto in_played = std::find_if(played.begin(), played.end(),
                                  [&](const RememberedRobot& r) { return r.name == copy.key; });
    if (in_played == played.end()) {
      played.push_back(in_after == after.robots.end() ? RememberedRobot{copy.key, {}} : *in_after);
      in_played = played.end() - 1;
    }
    // The kept entry is removed here and comes back from played at the end, as the latest to play.
    if (in_after != after.robots.end()) after.robots.erase(in_after);
    for (std::size_t slot = 0; slot < in_played->slots.size(); ++slot) {
      if (copy.memory->written[slot]) in_played->slots[slot] = copy.memory->slots[slot];
    }
  }
  after.robots.insert(after.robots.end(), played.begin(), played.end());
  // Robots with nothing kept are not remembered; past the limit, the
  // ones that played longest ago go.
  std::erase_if(after.robots, [](const RememberedRobot& r) {
    return std::all_of(r.slots.begin(), r.slots.end(), [](Cell v) { return v == 0; });
  });
  // Robots run oldest first, so trimming from the front drops the ones that played longest ago.
  // With 257 robots after a match, the first one goes.
  if (after.robots.size() > kMaxRememberedRobots)
    after.robots.erase(after.robots.begin(),
                       after.robots.end() - static_cast<std::ptrdiff_t>(kMaxRememberedRobots));
  return after;
}

}  // namespace gearfray::robots
