/*
 * Turns robot source text into tokens that carry file, line and column for messages. tokenize
 * builds a Lexer whose run loop alternates skipping blanks and comments with reading one token,
 * and closes the list with one kEnd token. Names are folded to lower case and checked against the
 * keyword table; punctuation is matched against a table ordered longest first. Malformed input
 * becomes kError tokens with the reason in key instead of ending the scan, so one file can report
 * several errors. describe and keyword_names read the same two tables.
 */
#include "robots/lexer.h"

#include <array>
#include <cctype>
#include <limits>
#include <utility>

namespace gearfray::robots {
namespace {

struct Keyword {
  std::string_view word;
  Tok kind;
};

// read_token compares every entry with the folded key, so keywords match in any case: "WHILE" and
// "While" both become kWhile.
constexpr std::array<Keyword, 15> kKeywords = {{
    {"const", Tok::kConst},     {"var", Tok::kVar},       {"func", Tok::kFunc},
    {"include", Tok::kInclude}, {"if", Tok::kIf},         {"else", Tok::kElse},
    {"while", Tok::kWhile},     {"for", Tok::kFor},       {"to", Tok::kTo},
    {"break", Tok::kBreak},     {"continue", Tok::kContinue}, {"return", Tok::kReturn},
    {"and", Tok::kAnd},         {"or", Tok::kOr},         {"not", Tok::kNot},
}};

struct Punctuation {
  std::string_view text;
  Tok kind;
};

// Longer spellings first, so "<=" is not read as "<" and "=".
constexpr std::array<Punctuation, 35> kPunctuation = {{
    {"+=", Tok::kPlusAssign}, {"-=", Tok::kMinusAssign}, {"*=", Tok::kStarAssign},
    {"/=", Tok::kSlashAssign}, {"%=", Tok::kPercentAssign}, {"==", Tok::kEqual},
    {"!=", Tok::kNotEqual},   {"<>", Tok::kNotEqual},    {"<=", Tok::kLessEqual},
    {">=", Tok::kGreaterEqual}, {"&&", Tok::kAnd},       {"||", Tok::kOr},
    {"<<", Tok::kShiftLeft},  {">>", Tok::kShiftRight},
    {"(", Tok::kLeftParen},   {")", Tok::kRightParen},   {"{", Tok::kLeftBrace},
    {"}", Tok::kRightBrace},  {"[", Tok::kLeftBracket},  {"]", Tok::kRightBracket},
    {",", Tok::kComma},       {";", Tok::kSemicolon},    {"=", Tok::kAssign},
    {"+", Tok::kPlus},        {"-", Tok::kMinus},        {"*", Tok::kStar},
    {"/", Tok::kSlash},       {"%", Tok::kPercent},      {"<", Tok::kLess},
    {">", Tok::kGreater},     {"!", Tok::kNot},          {"&", Tok::kBitAnd},
    {"|", Tok::kBitOr},       {"^", Tok::kBitXor},       {"~", Tok::kBitNot},
}};

// The casts to unsigned char keep a non-ASCII byte, which is negative as a plain char, inside the
// range std::isalpha and std::isalnum accept; is_digit compares ASCII directly.
bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Lexer {
 public:
  // text_ is only a view, so the caller's text must outlive the Lexer; position_, line_ and
  // column_ only move forward, so each Lexer scans its text once.
  Lexer(std::string_view text, std::uint32_t file) : text_(text), file_(file) {}

  std::vector<Token> run() {
    std::vector<Token> tokens;
    tokens.reserve(text_.size() / 4 + 1);  // robots average more than 4 bytes a token
    for (;;) {
      // Blanks and comments go first so the token's position is that of its first character; an
      // unclosed block comment pushes its error here and leaves the lexer at the end, so this pass
      // then emits kEnd.
      skip_space_and_comments(tokens);
      Token token = start_token();
      if (at_end()) {
        token.kind = Tok::kEnd;
        token.end_column = token.column;
        tokens.push_back(std::move(token));
        return tokens;
      }
      read_token(token);
      tokens.push_back(std::move(token));
    }
  }

 private:
  bool at_end() const { return position_ >= text_.size(); }
  // Past the end it returns '\0', so look-ahead such as peek(1) needs no bounds check of its own.
  char peek(std::size_t ahead = 0) const {
    return position_ + ahead < text_.size() ? text_[position_ + ahead] : '\0';
  }
  // Only '\n' starts a new line, so in a "\r\n" ending the '\r' counts as one more column; columns
  // count bytes, not characters.
  void advance() {
    if (text_[position_] == '\n') {
      ++line_;
      column_ = 1;
    } else {
      ++column_;
    }
    ++position_;
  }
  Token start_token() const {
    Token token;
    token.file = file_;
    token.line = line_;
    token.column = column_;
    return token;
  }

  void skip_space_and_comments(std::vector<Token>& tokens) {
    for (;;) {
      if (at_end()) return;
      const char c = peek();
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
        advance();
      } else if (c == '/' && peek(1) == '/') {
        while (!at_end() && peek() != '\n') advance();
      } else if (c == '/' && peek(1) == '*') {
        Token opening = start_token();
        advance();
        advance();
        while (!at_end() && !(peek() == '*' && peek(1) == '/')) advance();
        if (at_end()) {
          opening.kind = Tok::kError;
          opening.text = "/*";
          opening.key = "this comment is never closed: end it with */";
          opening.end_column = opening.column + 2;
          tokens.push_back(std::move(opening));
          return;
        }
        advance();
        advance();
      } else {
        return;
      }
    }
  }

  void read_token(Token& token) {
    const std::size_t start = position_;
    const char c = peek();
    if (is_name_start(c)) {
      while (!at_end() && is_name_char(peek())) advance();
      token.text = std::string(text_.substr(start, position_ - start));
      token.key = token.text;
      // key becomes the comparable spelling while text keeps what was written, for messages.
      for (char& ch : token.key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      token.kind = Tok::kName;
      for (const Keyword& k : kKeywords) {
        if (k.word == token.key) token.kind = k.kind;
      }
      // Only plain names are length-checked: with kMaxNameChars at 64, a 65-letter name becomes an
      // error whose text still holds the whole name.
      if (token.kind == Tok::kName && token.key.size() > kMaxNameChars) {
        token.kind = Tok::kError;
        token.key = "this name is longer than " + std::to_string(kMaxNameChars) + " characters";
      }
    } else if (is_digit(c)) {
      std::uint64_t value = 0;
      bool too_big = false;
      while (!at_end() && is_digit(peek())) {
        // Digits build up in 64 bits and are checked against the largest Cell after each one; on
        // overflow value restarts at zero, so a digit run of any length cannot wrap the 64-bit
        // sum, while too_big keeps the error.
        value = value * 10 + static_cast<std::uint64_t>(peek() - '0');
        if (value > static_cast<std::uint64_t>(std::numeric_limits<Cell>::max())) {
          too_big = true;
          value = 0;
        }
        advance();
      }
      token.text = std::string(text_.substr(start, position_ - start));
      // A digit run followed at once by a letter or underscore, as in "3abc", is taken whole as
      // one error so the letters are not read as a name next; this test comes before too_big, so a
      // huge number with letters reports the letters.
      if (!at_end() && is_name_char(peek())) {
        while (!at_end() && is_name_char(peek())) advance();
        token.text = std::string(text_.substr(start, position_ - start));
        token.kind = Tok::kError;
        token.key = "a number cannot have letters in it: '" + token.text + "'";
      } else if (too_big) {
        token.kind = Tok::kError;
        token.key = "this number is too big; the largest is 2147483647";
      } else {
        token.kind = Tok::kNumber;
        token.value = static_cast<Cell>(value);
      }
    } else if (c == '"') {
      advance();
      while (!at_end() && peek() != '"' && peek() != '\n') advance();
      if (at_end() || peek() != '"') {
        token.kind = Tok::kError;
        token.text = std::string(text_.substr(start, position_ - start));
        token.key = "this text has no closing \" on its line";
      } else {
        advance();
        token.kind = Tok::kString;
        token.text = std::string(text_.substr(start, position_ - start));
        // key drops the two quotes, so a quoted robot.inc gives key robot.inc and "" gives an
        // empty key.
        token.key = token.text.substr(1, token.text.size() - 2);
      }
    } else {
      for (const Punctuation& p : kPunctuation) {
        // substr stops at the end of the text, so a one-character entry can still match the last
        // byte; the first entry in table order wins.
        if (text_.substr(position_, p.text.size()) == p.text) {
          for (std::size_t i = 0; i < p.text.size(); ++i) advance();
          token.kind = p.kind;
          token.text = std::string(p.text);
          token.end_column = column_;
          return;
        }
      }
      advance();
      token.kind = Tok::kError;
      const unsigned char u = static_cast<unsigned char>(c);
      // Printable ASCII is quoted in its message; any other byte, control bytes included, gets the
      // general one.
      if (u >= 0x20 && u < 0x7F) {
        token.text = std::string(1, c);
        token.key = std::string("the character '") + c + "' is not part of the language";
      } else {
        // Skip the rest of a multi-byte character, so it makes one error.
        while (!at_end() && (static_cast<unsigned char>(peek()) & 0xC0) == 0x80) advance();
        token.text = "?";
        token.key = "this character is not part of the language (only plain ASCII is)";
      }
    }
    // A token ending on the line where it started gets the column just after it; otherwise it
    // falls back to one column past its start.
    token.end_column = token.line == line_ ? column_ : token.column + 1;
  }

  std::string_view text_;
  std::uint32_t file_;
  std::size_t position_ = 0;
  std::uint32_t line_ = 1;
  std::uint32_t column_ = 1;
};

}  // namespace

std::vector<Token> tokenize(std::string_view text, std::uint32_t file) {
  return Lexer(text, file).run();
}

// Kinds with their own wording return first; the rest take the first matching entry of the keyword
// table, then of punctuation, so kAnd reads 'and' rather than '&&' and kNotEqual reads '!=' rather
// than '<>'.
std::string describe(Tok kind) {
  switch (kind) {
    case Tok::kEnd: return "the end of the file";
    case Tok::kName: return "a name";
    case Tok::kNumber: return "a number";
    case Tok::kString: return "a quoted file name";
    case Tok::kError: return "something unknown";
    default: break;
  }
  for (const Keyword& k : kKeywords) {
    if (k.kind == kind) return "'" + std::string(k.word) + "'";
  }
  for (const Punctuation& p : kPunctuation) {
    if (p.kind == kind) return "'" + std::string(p.text) + "'";
  }
  return "?";
}

// The views point into the constexpr table, so they stay valid for the whole run, in table order.
std::vector<std::string_view> keyword_names() {
  std::vector<std::string_view> names;
  for (const Keyword& k : kKeywords) names.push_back(k.word);
  return names;
}

}  // namespace gearfray::robots
