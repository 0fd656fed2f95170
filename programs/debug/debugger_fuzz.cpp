// Fuzz target: the debugger's view of a loaded robot. The input is a
// little-endian u16 length, that many bytes of source text, then a .rac
// file, loaded with its checksum put right so that the loader's checks
// behind the checksum are reached. A robot the loader accepts is stepped
// and ticked a bounded number of times; after each move its view (with the
// source text given for every file the line table names) must stay one
// screen of printable rows, whatever the names, the source bytes and the
// line numbers are.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "machine/rac_format.h"
#include "programs/debug/debugger.h"

namespace {

using gearfray::fuzz::require;

constexpr std::size_t kChecksumAt = 12;
constexpr int kMoves = 48;

bool printable(const std::string& row) {
  return std::all_of(row.begin(), row.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

void check_view(gearfray::debug::Debugger& debugger) {
  using gearfray::debug::kScreenColumns;
  using gearfray::debug::kScreenRows;
  const std::vector<std::string> rows = debugger.view("keys");
  require(rows.size() <= static_cast<std::size_t>(kScreenRows), "the view fits the screen's rows");
  for (const std::string& row : rows) {
    require(row.size() <= static_cast<std::size_t>(kScreenColumns), "a row fits the screen", row);
    require(printable(row), "a row holds printable bytes only", gearfray::fuzz::shown(row));
  }
  const std::string line = debugger.current_line();
  require(printable(line), "the current line holds printable bytes only", gearfray::fuzz::shown(line));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gearfray;
  if (size < 2) return 0;
  const std::size_t source_size = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
  const std::string source(reinterpret_cast<const char*>(data + 2), source_size);
  std::vector<std::uint8_t> rac(data + 2 + source_size, data + size);
  if (rac.size() >= robots::kRacHeaderSize) {
    const std::uint32_t sum =
        robots::rac_checksum(std::span<const std::uint8_t>(rac).subspan(robots::kRacHeaderSize));
    for (std::size_t i = 0; i < 4; ++i) rac[kChecksumAt + i] = static_cast<std::uint8_t>(sum >> (8 * i));
  }
  const robots::LoadResult loaded = robots::load_rac(rac);
  if (!loaded) return 0;

  debug::Debugger debugger(loaded.program, [&](const std::string&) -> std::optional<std::string> {
    return source;
  });
  check_view(debugger);
  for (int move = 0; move < kMoves && debugger.can_run(); ++move) {
    // Steps, with a tick now and then; the source length picks the pattern.
    if ((move + source_size) % 5 == 0)
      debugger.tick();
    else
      debugger.step();
    check_view(debugger);
  }
  return 0;
}
