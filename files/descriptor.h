// A program's writes to a descriptor it holds (a file, the terminal, a
// pipe): the whole text, however many writes it takes.
#ifndef GEARFRAY_FILES_DESCRIPTOR_H
#define GEARFRAY_FILES_DESCRIPTOR_H

#include <string_view>

namespace gearfray::files {

// Writes all of `text` to `fd`, again after a write cut short or
// interrupted by a signal. False at the first error, with errno set
// (ENOSPC when a write took nothing); what went before it stays written.
// Async-signal-safe: a signal handler may write the terminal with it.
bool write_all(int fd, std::string_view text);

}  // namespace gearfray::files

#endif
