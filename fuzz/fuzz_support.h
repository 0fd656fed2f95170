// What the fuzz targets share: a check that stops the run with the input
// saved when it fails, and the C library as the judge of "%d".
#ifndef GEARFRAY_FUZZ_FUZZ_SUPPORT_H
#define GEARFRAY_FUZZ_FUZZ_SUPPORT_H

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace gearfray::fuzz {

// A failed check prints what disagreed and aborts; libFuzzer reports the
// abort as a crash and writes the input that caused it.
inline void require(bool holds, const char* what, std::string_view detail = {}) {
  if (holds) return;
  std::fprintf(stderr, "FUZZ CHECK FAILED: %s\n", what);
  if (!detail.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// The number that "%d" should give after the C library read `c_value` from
// `token` (the characters its conversion consumed): inside the int range,
// the C library's own value; outside it, where C leaves the result
// undefined, the nearest limit, never a wrapped value.
inline int expected_decimal(std::string_view token, int c_value) {
  const std::string text(token);
  errno = 0;
  const long long wide = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || wide > INT_MAX || wide < INT_MIN) return wide < 0 ? INT_MIN : INT_MAX;
  require(wide == c_value, "strtoll and sscanf read the same number", text);
  return c_value;
}

inline std::int16_t clamp16(long long value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<std::int16_t>(value);
}

// Text for a failure report: the bytes with anything unprintable escaped.
inline std::string shown(std::string_view bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      text.push_back(static_cast<char>(c));
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      text += escape;
    }
  }
  return text;
}

}  // namespace gearfray::fuzz

#endif
