// Keys from the bytes a terminal sends for them. A key that sends several
// bytes is one key: an escape sequence (the arrows, Page Up and Down, Home,
// End, Insert, Delete, the function keys, in the CSI form "ESC [" and the
// SS3 form "ESC O", with or without modifiers), a UTF-8 character, a key
// pressed with Alt (Escape, then the key). Escape alone is the Escape key
// when nothing follows it within kEscapeSequenceMs. The hub, the arena and
// the debugger all read their keys so, and each gives them its own meaning.
#ifndef GEARFRAY_TERMINAL_KEYS_H
#define GEARFRAY_TERMINAL_KEYS_H

#include <functional>

namespace gearfray::terminal {

// A key: an ASCII byte (0 to 127; kKeyEscape is Escape alone), the code
// point of a character sent in UTF-8 (128 up to 0x10FFFF), one of the named
// keys below, or any of these with kKeyAlt added.
enum Key : int {
  kKeyEnd = -1,  // the end of input
  kKeyEscape = 27,
  kKeyUp = 0x110000,
  kKeyDown,
  kKeyLeft,
  kKeyRight,
  kKeyPageUp,
  kKeyPageDown,
  kKeyHome,
  kKeyLast,  // the End key
  kKeyInsert,
  kKeyDelete,
  kKeyF1,  // kKeyF1 + n - 1 is Fn, up to F12
  kKeyUnknown = kKeyF1 + 12,  // a sequence of some other key, a byte that is no UTF-8
  kKeyResize,                 // not a key: the terminal changed its size
  kKeyAlt = 0x1000000,        // added to the key pressed with Alt
};

// The key with Alt taken off, and whether Alt was held.
constexpr int without_alt(int key) { return key >= kKeyAlt ? key - kKeyAlt : key; }
constexpr bool with_alt(int key) { return key >= kKeyAlt; }

// The next byte of input, waiting at most `milliseconds` (-1: as long as
// it takes); -1 at the end of input or when none came in time. Any other
// value that is no byte (above 255, such as kKeyResize) is handed on as a
// key when it comes first, and ends a sequence that it interrupts.
using ByteSource = std::function<int(int milliseconds)>;
// Gives back the one byte read past a key (a UTF-8 character cut short
// by the next key), so that the next read_key() takes it first.
using PutBack = std::function<void(int byte)>;

// How long the rest of a key's bytes may take to come.
inline constexpr int kEscapeSequenceMs = 50;

// Reads one key; kKeyEnd at the end of input.
int read_key(const ByteSource& next_byte, const PutBack& put_back);

}  // namespace gearfray::terminal

#endif
