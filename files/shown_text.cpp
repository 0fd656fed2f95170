/*
 * Turns bytes from outside the program into forms that can go to a terminal or a web page without
 * control effects. shown_text and shown_blanks walk the input by the same rules: a tab, a CR
 * before LF, a well-formed UTF-8 character that utf8_character accepts, or else a single byte.
 * Because of this, blanks built from a prefix line up under what shown_text printed. code_point
 * and columns_of serve only the widths of those blanks, while shown_name and shown_html judge each
 * byte alone and keep no UTF-8.
 */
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
  // The caller must give at < text.size(); continuation bytes are read only after the length check
  // below.
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t code = 0;
  // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, and leads from 0xF5 up would
  // pass U+10FFFF, so both fall to the final branch.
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
  // The smallest code point each length may hold; anything below it is overlong. For E0 80 AF the
  // bits give 0x2F, which is under 0x800 and so refused.
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kShortest[length] || code > 0x10ffff) return 0;
  if (code >= 0xd800 && code <= 0xdfff) return 0;
  // Only two-byte forms reach this range. For C2 9B the code is 0x02 << 6 | 0x1B = 0x9B, which is
  // refused, so both bytes take the caller's one-byte path.
  if (code <= 0x9f) return 0;  // C1 controls
  return length;
}

// The code point of the well-formed character of `length` bytes at `at`.
char32_t code_point(std::string_view text, std::size_t at, std::size_t length) {
  // Indexed by length; only 2 to 4 occur, since the callers pass a length that utf8_character
  // accepted.
  constexpr unsigned char kLeadBits[] = {0, 0x7f, 0x1f, 0x0f, 0x07};
  char32_t code = static_cast<unsigned char>(text[at]) & kLeadBits[length];
  for (std::size_t i = 1; i < length; ++i)
    code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3f);
  return code;
}

// The columns a character takes on a terminal: none for a combining mark,
// two for the wide characters of East Asian scripts and for emoji, one for
// the rest.
int columns_of(char32_t code) {
  struct Range {
    char32_t first, last;
  };
  constexpr Range kCombining[] = {{0x0300, 0x036f}, {0x0483, 0x0489}, {0x0591, 0x05bd},
                                  {0x0610, 0x061a}, {0x064b, 0x065f}, {0x1ab0, 0x1aff},
                                  {0x1dc0, 0x1dff}, {0x200b, 0x200f}, {0x20d0, 0x20ff},
                                  {0xfe00, 0xfe0f}, {0xfe20, 0xfe2f}};
  constexpr Range kWide[] = {{0x1100, 0x115f},   {0x2e80, 0x303e},   {0x3041, 0x33ff},
                             {0x3400, 0x4dbf},   {0x4e00, 0x9fff},   {0xa000, 0xa4cf},
                             {0xac00, 0xd7a3},   {0xf900, 0xfaff},   {0xfe30, 0xfe4f},
                             {0xff00, 0xff60},   {0xffe0, 0xffe6},   {0x1f300, 0x1f64f},
                             {0x1f900, 0x1f9ff}, {0x20000, 0x3fffd}};
  // A code point in neither table takes one column: U+00E9 gives 1, and U+65E5 falls in a wide
  // range and gives 2.
  for (const Range& r : kCombining) {
    if (code >= r.first && code <= r.last) return 0;
  }
  for (const Range& r : kWide) {
    if (code >= r.first && code <= r.last) return 2;
  }
  return 1;
}

}  // namespace

std::string shown_blanks(std::string_view text) {
  std::string blanks;
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == '\t') {
      blanks += '\t';
      ++at;
    } else if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
      ++at;
    } else if (std::size_t length = c >= 0x80 ? utf8_character(text, at) : 0) {
      blanks.append(static_cast<std::size_t>(columns_of(code_point(text, at, length))), ' ');
      at += length;
    } else {
      blanks += ' ';  // the byte itself, or the '?' that stands for it
      ++at;
    }
  }
  return blanks;
}

std::string shown_name(std::string_view name) {
  std::string shown(name);
  for (char& c : shown) {
    // Works byte by byte, so a two-byte UTF-8 character becomes two '?' and the byte length stays
    // the column count.
    if (!printable_ascii(static_cast<unsigned char>(c))) c = kUnshownByte;
  }
  return shown;
}

std::string shown_text(std::string_view text) {
  std::string shown;
  // Each input byte yields at most one output byte, so the input's size is an upper bound.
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

std::string shown_html(std::string_view text, std::string_view unprintable) {
  std::string out;
  // Each char is judged alone, so a multi-byte character becomes one `unprintable` per byte. Where
  // char is signed, bytes from 0x80 compare below ' ' and take the else path too.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        if (c >= ' ' && c <= '~') {
          out += c;
        } else {
          out += unprintable;
        }
        break;
    }
  }
  return out;
}

}  // namespace gearfray
