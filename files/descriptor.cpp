/*
 * Keeps calling write from the offset reached so far until every byte is out.
 */
#include "files/descriptor.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace gearfray::files {

bool write_all(int fd, std::string_view text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing would loop forever, so the call ends there and reports ENOSPC.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace gearfray::files
