#include "terminal/keys.h"

#include <string>

namespace gearfray::terminal {
namespace {

// The longest sequence taken apart: the bytes of a longer one up to here
// are one unknown key.
constexpr std::size_t kLongestSequence = 32;

bool is_byte(int c) { return c >= 0 && c <= 0xFF; }

// The number before the first ";" of a sequence's parameters, -1 if none.
int first_parameter(const std::string& parameters) {
  int value = -1;
  for (char c : parameters) {
    if (c < '0' || c > '9') break;
    value = (value < 0 ? 0 : value) * 10 + (c - '0');
    if (value > 1000) return -1;
  }
  return value;
}

// "ESC [ n ~": the keys numbered as VT220 terminals number them.
int numbered_key(int number) {
  switch (number) {
    case 1: case 7: return kKeyHome;
    case 2: return kKeyInsert;
    case 3: return kKeyDelete;
    case 4: case 8: return kKeyLast;
    case 5: return kKeyPageUp;
    case 6: return kKeyPageDown;
    case 11: case 12: case 13: case 14: case 15: return kKeyF1 + number - 11;
    case 17: case 18: case 19: case 20: case 21: return kKeyF1 + 5 + number - 17;
    case 23: case 24: return kKeyF1 + 10 + number - 23;
    default: return kKeyUnknown;
  }
}

int key_of_final(int final_byte, const std::string& parameters) {
  switch (final_byte) {
    case 'A': return kKeyUp;
    case 'B': return kKeyDown;
    case 'C': return kKeyRight;
    case 'D': return kKeyLeft;
    case 'H': return kKeyHome;
    case 'F': return kKeyLast;
    case 'P': case 'Q': case 'R': case 'S': return kKeyF1 + final_byte - 'P';
    case '~': return numbered_key(first_parameter(parameters));
    default: return kKeyUnknown;
  }
}

// After "ESC [": parameter and intermediate bytes up to a final byte
// 0x40..0x7E.
int control_sequence(const ByteSource& next_byte) {
  std::string parameters;
  for (std::size_t i = 0; i < kLongestSequence; ++i) {
    const int byte = next_byte(kEscapeSequenceMs);
    if (!is_byte(byte)) return kKeyUnknown;
    // The Linux console's F1 to F5: "ESC [ [ A" to "ESC [ [ E".
    if (i == 0 && byte == '[') {
      const int letter = next_byte(kEscapeSequenceMs);
      return letter >= 'A' && letter <= 'E' ? kKeyF1 + letter - 'A' : kKeyUnknown;
    }
    if (byte >= 0x40 && byte <= 0x7E) return key_of_final(byte, parameters);
    parameters += static_cast<char>(byte);
  }
  return kKeyUnknown;
}

// A character that starts with `lead` (0x80 and up) in UTF-8.
int utf8_character(int lead, const ByteSource& next_byte, const PutBack& put_back) {
  int more = 0;
  int code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    code = lead & 0x07;
  } else {
    return kKeyUnknown;  // a byte that starts no character
  }
  const int least[] = {0, 0x80, 0x800, 0x10000};
  const int needed = more;
  for (; more > 0; --more) {
    const int byte = next_byte(kEscapeSequenceMs);
    if (byte < 0x80 || byte > 0xBF) {
      // Cut short: what came instead is the next key.
      if (is_byte(byte)) put_back(byte);
      return kKeyUnknown;
    }
    code = code << 6 | (byte & 0x3F);
  }
  if (code < least[needed] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kKeyUnknown;
  return code;
}

int key_from(int first, const ByteSource& next_byte, const PutBack& put_back, bool after_escape) {
  if (first != kKeyEscape) {
    if (first < 0x80 || !is_byte(first)) return first;
    return utf8_character(first, next_byte, put_back);
  }
  const int second = next_byte(kEscapeSequenceMs);
  if (!is_byte(second)) return kKeyEscape;
  if (second == '[') return control_sequence(next_byte);
  if (second == 'O') {  // SS3: ESC O A, as terminals send in application mode
    const int final_byte = next_byte(kEscapeSequenceMs);
    return is_byte(final_byte) ? key_of_final(final_byte, "") : kKeyUnknown;
  }
  // Escape and a key: the key pressed with Alt. Escape twice is Alt and
  // the Escape that follows (or the sequence that it starts).
  if (after_escape) {
    put_back(second);
    return kKeyEscape;
  }
  const int key = key_from(second, next_byte, put_back, /*after_escape=*/true);
  return key == kKeyUnknown ? kKeyUnknown : key + kKeyAlt;
}

}  // namespace

int read_key(const ByteSource& next_byte, const PutBack& put_back) {
  return key_from(next_byte(-1), next_byte, put_back, /*after_escape=*/false);
}

}  // namespace gearfray::terminal
