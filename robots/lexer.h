// Splits robot source text into tokens. Names and keywords are compared
// without regard to letter case; each token remembers its file, line and
// column for error messages.
#ifndef GEARFRAY_ROBOTS_LEXER_H
#define GEARFRAY_ROBOTS_LEXER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "robots/arithmetic.h"

namespace gearfray::robots {

enum class Tok : std::uint8_t {
  kEnd,      // end of the file
  kName,
  kNumber,
  kString,
  kError,    // a character or literal the language does not have; text says why
  // keywords
  kConst, kVar, kFunc, kInclude, kIf, kElse, kWhile, kFor, kTo, kBreak, kContinue,
  kReturn, kAnd, kOr, kNot,
  // punctuation
  kLeftParen, kRightParen, kLeftBrace, kRightBrace, kLeftBracket, kRightBracket,
  kComma, kSemicolon,
  kAssign, kPlusAssign, kMinusAssign, kStarAssign, kSlashAssign, kPercentAssign,
  kPlus, kMinus, kStar, kSlash, kPercent,
  kEqual, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual,
  kBitAnd, kBitOr, kBitXor, kBitNot, kShiftLeft, kShiftRight,
};

// A token is a place in its file's source text, which must outlive it (the
// compiler keeps every file's text for the whole compile): its spelling,
// its lower-case name, its number and its error message are all read back
// from those bytes, so a token is 24 bytes whatever it holds.
struct Token {
  const char* start = nullptr;  // the token's first byte in the source
  std::uint32_t size = 0;       // its bytes in the source
  std::uint32_t line = 1;
  std::uint32_t column = 1;
  std::uint16_t file = 0;
  Tok kind = Tok::kEnd;

  // The token as written ("?" for a character outside plain ASCII).
  std::string text() const;
  // Lower-case name (kName and keywords), string contents (kString), or
  // why (kError); empty for punctuation and the end.
  std::string key() const;
  // The number (kNumber).
  Cell value() const;
  // The column just after the token.
  std::uint32_t end_column() const { return column + size; }
};

// The longest name the language accepts.
inline constexpr std::size_t kMaxNameChars = 64;

// All tokens of `text`, ending with one kEnd token.
std::vector<Token> tokenize(std::string_view text, std::uint32_t file);

// How a token kind is written, for messages: "';'", "a name", "the end of the file".
std::string describe(Tok kind);

}  // namespace gearfray::robots

#endif
