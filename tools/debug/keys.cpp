#include "tools/debug/keys.h"

#include <string>

namespace gearfray::debug {
namespace {

// The longest sequence taken apart; the rest of a longer one is dropped.
constexpr std::size_t kLongestSequence = 16;

int key_of_final(char final_byte, const std::string& parameters) {
  switch (final_byte) {
    case 'A': return kKeyUp;
    case 'B': return kKeyDown;
    case 'C': return kKeyRight;
    case 'D': return kKeyLeft;
    case 'H': return kKeyHome;
    case 'F': return kKeyLast;
    case '~': {
      const std::string first = parameters.substr(0, parameters.find(';'));
      if (first == "5") return kKeyPageUp;
      if (first == "6") return kKeyPageDown;
      if (first == "1" || first == "7") return kKeyHome;
      if (first == "4" || first == "8") return kKeyLast;
      return kKeyUnknown;
    }
    default: return kKeyUnknown;
  }
}

}  // namespace

int read_key(const ByteSource& next_byte) {
  const int first = next_byte(-1);
  if (first != kKeyEscape) return first;
  const int second = next_byte(kEscapeSequenceMs);
  if (second < 0 || second > 0xFF) return kKeyEscape;
  if (second == 'O') {  // SS3: ESC O A, as terminals send in application mode
    const int final_byte = next_byte(kEscapeSequenceMs);
    return final_byte < 0 || final_byte > 0xFF ? kKeyUnknown : key_of_final(static_cast<char>(final_byte), "");
  }
  if (second != '[') return kKeyUnknown;  // Alt with a key: neither Escape nor the key
  // CSI: parameter and intermediate bytes up to a final byte 0x40..0x7E.
  std::string parameters;
  for (std::size_t i = 0; i < kLongestSequence; ++i) {
    const int byte = next_byte(kEscapeSequenceMs);
    if (byte < 0 || byte > 0xFF) return kKeyUnknown;
    if (byte >= 0x40 && byte <= 0x7E) return key_of_final(static_cast<char>(byte), parameters);
    parameters += static_cast<char>(byte);
  }
  return kKeyUnknown;
}

}  // namespace gearfray::debug
