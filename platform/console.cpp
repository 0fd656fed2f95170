/*
 * Implements the two non-virtual Console members on top of the virtual end_program and write.
 */
#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace gearfray {

void Console::exit_program(int status) {
  end_program(status);
  std::abort();  // end_program never returns
}

void Console::print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // Measures first; the copied argument list lets the second pass format into exactly sized text.
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? length : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  write(text);
}

}  // namespace gearfray
