/*
 * Keeps the installed sound platform in one file-local pointer, which set_platform swaps and
 * platform() reads.
 */
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace gearfray {

namespace {
Platform* current = nullptr;
}  // namespace

Platform& platform() {
  // Called before anything is installed, it aborts instead of dereferencing null.
  if (current == nullptr) {
    std::fputs("gearfray: no platform installed\n", stderr);
    std::abort();
  }
  return *current;
}

Platform* set_platform(Platform* p) {
  Platform* previous = current;
  current = p;
  return previous;
}

}  // namespace gearfray
