// Fuzz target: the .rac loader and the robot machine on arbitrary files. The
// input is a .rac file; it is loaded as it stands and once more with its
// checksum put right, so that the checks behind the checksum are reached
// too. The loader must refuse (saying why) or accept; an accepted program
// runs on the machine for a bounded number of ticks, never crashing,
// hanging or handing the world an argument out of its range.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/robot_run.h"
#include "machine/rac_format.h"

namespace {

// Where the header keeps the checksum of everything after the header.
constexpr std::size_t kChecksumAt = 12;

void load_and_run(std::span<const std::uint8_t> bytes, std::uint64_t seed) {
  using namespace gearfray::robots;
  LoadResult loaded = load_rac(bytes);
  if (!loaded) {
    gearfray::fuzz::require(!loaded.error.empty(), "a refusal says why");
    return;
  }
  gearfray::fuzz::run_robot(loaded.program, seed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gearfray::robots;
  std::span<const std::uint8_t> bytes(data, size);
  load_and_run(bytes, size);
  if (size < kRacHeaderSize) return 0;
  std::vector<std::uint8_t> sealed(data, data + size);
  const std::uint32_t sum = rac_checksum(std::span<const std::uint8_t>(sealed).subspan(kRacHeaderSize));
  for (std::size_t i = 0; i < 4; ++i) sealed[kChecksumAt + i] = static_cast<std::uint8_t>(sum >> (8 * i));
  if (sealed != std::vector<std::uint8_t>(data, data + size)) load_and_run(sealed, size);
  return 0;
}
