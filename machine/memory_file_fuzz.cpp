// Fuzz target: the reader of the robots' memory file on arbitrary text. It
// must either take the text whole or refuse it whole, saying why; what it
// takes it writes as a text that reads back as the same memory (robots
// with nothing kept left out) and is written the same again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "machine/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gearfray::robots;
  using gearfray::fuzz::require;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedMemory parsed = parse_memory(text);
  if (!parsed.problem.empty()) {
    require(parsed.memory.robots.empty(), "a damaged file gives no memory at all");
    return 0;
  }
  require(parsed.memory.robots.size() <= kMaxRememberedRobots, "at most 256 robots");
  const std::string written = memory_text(parsed.memory);
  const ParsedMemory again = parse_memory(written);
  require(again.problem.empty(), "what is written reads back", again.problem);
  KeptMemory kept = parsed.memory;
  std::erase_if(kept.robots, [](const RememberedRobot& robot) {
    for (Cell value : robot.slots) {
      if (value != 0) return false;
    }
    return true;
  });
  require(again.memory == kept, "what is written is what was read");
  // Written again, the text stays as it is.
  require(memory_text(again.memory) == written, "the written text is written the same again");
  return 0;
}
