#include "files/shown_text.h"

namespace gearfray {

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7e;

bool printable_ascii(unsigned char c) { return c >= kFirstPrintable && c <= kLastPrintable; }

bool continuation(unsigned char c) { return (c & 0xc0) == 0x80; }

// The length of the well-formed UTF-8 character at `at` that is no control
// character (shortest form, no surrogates, at most U+10FFFF, not C1), or 0.
std::size_t utf8_character(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if (!continuation(byte(i))) return 0;
    code = (code << 6) | (byte(i) & 0x3f);
  }
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kShortest[length] || code > 0x10ffff) return 0;
  if (code >= 0xd800 && code <= 0xdfff) return 0;
  if (code <= 0x9f) return 0;  // C1 controls
  return length;
}

}  // namespace

std::string shown_name(std::string_view name) {
  std::string shown(name);
  for (char& c : shown) {
    if (!printable_ascii(static_cast<unsigned char>(c))) c = kUnshownByte;
  }
  return shown;
}

std::string shown_text(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (printable_ascii(c) || c == '\n' || c == '\t') {
      shown += static_cast<char>(c);
      ++at;
    } else if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
      ++at;
    } else if (std::size_t length = c >= 0x80 ? utf8_character(text, at) : 0) {
      shown.append(text.substr(at, length));
      at += length;
    } else {
      shown += kUnshownByte;
      ++at;
    }
  }
  return shown;
}

}  // namespace gearfray
