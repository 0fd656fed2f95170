#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace gearfray {

namespace {
Platform* current = nullptr;
}  // namespace

Platform& platform() {
  if (current == nullptr) {
    std::fputs("gearfray: no platform installed\n", stderr);
    std::abort();
  }
  return *current;
}

void set_platform(Platform* p) { current = p; }

void Platform::exit_program(int status) {
  end_program(status);
  std::abort();  // end_program never returns
}

void print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? length : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  platform().write(text);
}

}  // namespace gearfray
