// The debugger's keys: the bytes a terminal sends for a key press, an
// escape sequence (an arrow, Page Up) taken whole as one key, so that no
// byte of it is read as a key of its own.
#ifndef GEARFRAY_TOOLS_DEBUG_KEYS_H
#define GEARFRAY_TOOLS_DEBUG_KEYS_H

#include <functional>

namespace gearfray::debug {

// A key: a byte (0 to 255), or one of these.
enum Key : int {
  kKeyEnd = -1,  // the end of input
  kKeyEscape = 27,
  kKeyUp = 256,
  kKeyDown,
  kKeyLeft,
  kKeyRight,
  kKeyPageUp,
  kKeyPageDown,
  kKeyHome,
  kKeyLast,     // the End key
  kKeyUnknown,  // an escape sequence of some other key
  kKeyResize,   // not a key: the terminal changed its size
};

// The next byte of input, waiting at most `milliseconds` (-1: as long as
// it takes); -1 at the end of input or when none came in time.
using ByteSource = std::function<int(int milliseconds)>;

// How long the rest of an escape sequence may take to come: an Escape
// that nothing follows within it is the Escape key.
inline constexpr int kEscapeSequenceMs = 50;

// Reads one key.
int read_key(const ByteSource& next_byte);

}  // namespace gearfray::debug

#endif
