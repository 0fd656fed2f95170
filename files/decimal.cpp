/*
 * Runs the "%d" scanner of decimal.h over a string, using an index as its cursor, and clamps
 * values to 16 bits.
 */
#include "files/decimal.h"

namespace gearfray::files {

std::optional<int> scan_decimal(std::string_view text, std::size_t& at) {
  // Bytes are widened through unsigned char so that none reads as the negative end mark.
  return scan_decimal_from(
      [&] { return at < text.size() ? static_cast<unsigned char>(text[at++]) : -1; },
      [&](int) { --at; });
}

std::optional<int> scan_decimal(std::string_view text) {
  std::size_t at = 0;
  return scan_decimal(text, at);
}

std::int16_t saturate16(long long value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<std::int16_t>(value);
}

}  // namespace gearfray::files
