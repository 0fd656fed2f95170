// Splits robot source text into tokens. Names and keywords are compared
// without regard to letter case; each token remembers its file, line and
// place in the source for error messages.
#ifndef GEARFRAY_LANG_LEXER_H
#define GEARFRAY_LANG_LEXER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/arithmetic.h"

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
// from those bytes, and its column from where its line starts, so a token
// is 16 bytes whatever it holds. A file may have up to 4 Mi lines and
// tokens of up to 16 MiB; the compiler reads far less.
struct Token {
  const char* start = nullptr;     // the token's first byte in the source
  std::uint32_t size : 24 = 0;     // its bytes in the source
  Tok kind : 8 = Tok::kEnd;
  std::uint32_t line : 22 = 1;
  std::uint32_t file : 10 = 0;

  // The token as written ("?" for a character outside plain ASCII).
  std::string text() const;
  // Lower-case name (kName and keywords), string contents (kString), or
  // why (kError); empty for punctuation and the end.
  std::string key() const;
  // The number (kNumber).
  Cell value() const;
};
static_assert(sizeof(Token) == 16);

// The longest name the language accepts.
inline constexpr std::size_t kMaxNameChars = 64;

// All tokens of `text`, ending with one kEnd token.
std::vector<Token> tokenize(std::string_view text, std::uint32_t file);

// The keywords, in lower case, as the lexer knows them (the editor syntax
// files are generated from this list).
std::vector<std::string_view> keyword_names();

// How a token kind is written, for messages: "';'", "a name", "the end of the file".
std::string describe(Tok kind);

}  // namespace gearfray::robots

#endif
