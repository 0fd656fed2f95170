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

struct Token {
  Tok kind = Tok::kEnd;
  std::string text;  // the token as written; for kName folded to lower case in `key`
  std::string key;   // lower-case name (kName), string contents (kString), or why (kError)
  Cell value = 0;    // kNumber
  std::uint32_t file = 0;
  std::uint32_t line = 1;
  std::uint32_t column = 1;
  std::uint32_t end_column = 1;  // the column just after the token
};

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
