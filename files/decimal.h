// Numbers as the C conversion "%d" reads them, from typed answers and from
// the exchange files alike, but without its undefined overflow: white space
// is skipped, then an optional sign and decimal digits make one number. A
// value outside the int range saturates at its limit, so it stays out of
// every 16-bit range instead of wrapping into it.
#ifndef GEARFRAY_FILES_DECIMAL_H
#define GEARFRAY_FILES_DECIMAL_H

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace gearfray::files {

// The white space of "%d" in the C locale.
constexpr bool is_scan_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One "%d" over a source of bytes: `next()` gives the next byte (0 to 255)
// or a negative number at the end; `put_back(c)` returns the one byte read
// past the number, as the C library does, so that a sign without digits
// stays read. nullopt when no digit follows.
template <typename Next, typename PutBack>
std::optional<int> scan_decimal_from(Next&& next, PutBack&& put_back) {
  int c = next();
  while (c >= 0 && is_scan_space(c)) c = next();
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = next();
  }
  bool any = false;
  long long value = 0;
  for (; c >= '0' && c <= '9'; c = next()) {
    any = true;
    if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (c - '0');
  }
  if (c >= 0) put_back(c);
  if (!any) return std::nullopt;
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The number at `at` in `text`; `at` moves past what "%d" consumed.
std::optional<int> scan_decimal(std::string_view text, std::size_t& at);
// The leading number of `text`; whatever follows is ignored.
std::optional<int> scan_decimal(std::string_view text);

// A value cut to the signed 16-bit range at its limits.
std::int16_t saturate16(long long value);

}  // namespace gearfray::files

#endif
