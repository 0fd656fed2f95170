#include "platform/random.h"

#include <cstdint>

namespace gearfray {

namespace {
// Only the low 31 bits ever reach a result, so 32 bits give the same
// numbers as any wider unsigned type would.
std::uint32_t next_state = 1;
}  // namespace

void seed_random(unsigned seed) { next_state = seed; }

int next_random() {
  next_state = next_state * 1103515245u + 12345u;
  return static_cast<int>((next_state / 65536u) % 32768u);
}

}  // namespace gearfray
