/*
 * Turns one source file into tokens that record only kind, file, line, start pointer and length;
 * text, key and value read the rest back from the source, which must outlive the tokens. run
 * reserves token_bound's estimate, then alternates between skipping blanks and comments and
 * reading one token, and it closes with one end token. Keywords match their lowercase table
 * ignoring case, and punctuation matches its longest spellings first. Anything refused becomes an
 * error token, whose key later derives the message from the refused bytes. describe and
 * keyword_names answer from the same two tables.
 */
#include "lang/lexer.h"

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

// Spellings are lowercase and matched ignoring case, so "While" and "WHILE" are both kWhile.
constexpr std::array<Keyword, 15> kKeywords = {{
    {"const", Tok::kConst},     {"var", Tok::kVar},       {"func", Tok::kFunc},
    {"include", Tok::kInclude}, {"if", Tok::kIf},         {"else", Tok::kElse},
    {"while", Tok::kWhile},     {"for", Tok::kFor},       {"to", Tok::kTo},
    {"break", Tok::kBreak},     {"continue", Tok::kContinue}, {"return", Tok::kReturn},
    {"and", Tok::kAnd},         {"or", Tok::kOr},         {"not", Tok::kNot},
}};

// Several spellings share a kind: "&&" and "||" read as kAnd and kOr, "!" as kNot, and both "!="
// and "<>" as kNotEqual.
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

bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Space up to '~'; text and key use it to keep control and non-ASCII bytes out of messages.
bool is_plain(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x20 && u < 0x7F;
}

// Names are plain ASCII letters, digits and '_'.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string lower(std::string_view text) {
  std::string s(text);
  for (char& ch : s) ch = lower(ch);
  return s;
}
// Only `word` is lowered, so lower_word must already be lowercase, as the keyword table is.
bool same_lower(std::string_view word, std::string_view lower_word) {
  if (word.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lower(word[i]) != lower_word[i]) return false;
  }
  return true;
}

// At least as many as the tokens of `text`, their end included: a token
// is a run of name characters or starts with another character that is
// not blank, outside comments. Reserving this many spares copying a list
// that grows, which is the lexer's largest use of memory.
std::size_t token_bound(std::string_view text) {
  // Starts at 1 for the end token. Example: "a+=12;" counts a, '+', '=', 12 and ';' for 6 against
  // 5 real tokens, since each punctuation character counts on its own.
  std::size_t bound = 1;
  bool in_name = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*')) {
      // A comment is no token, but one never closed is an error token.
      const std::size_t end = text[i + 1] == '/' ? text.find('\n', i) : text.find("*/", i + 2);
      // An unclosed comment becomes one error token followed by the end, so the bound adds one and
      // stops.
      if (end == std::string_view::npos) return bound + 1;
      i = text[i + 1] == '/' ? end : end + 1;
      in_name = false;
      continue;
    }
    if (c == '"') {
      // Quoted text is one token, up to its closing quote or its line's end.
      ++bound;
      const std::size_t end = text.find_first_of("\"\n", i + 1);
      if (end == std::string_view::npos) return bound;
      // For a quote left open, stepping back one lets the newline be read as a blank on the next
      // pass.
      i = text[end] == '"' ? end : end - 1;
      in_name = false;
      continue;
    }
    const bool name = is_name_char(c);
    // A name run counts once, at its first character; every other non-blank character counts one,
    // which can only overcount.
    if (name ? !in_name : !(c == ' ' || c == '\t' || c == '\r' || c == '\n')) ++bound;
    in_name = name;
  }
  return bound;
}

class Lexer {
 public:
  Lexer(std::string_view text, std::uint32_t file) : text_(text), file_(file) {}

  std::vector<Token> run() {
    std::vector<Token> tokens;
    tokens.reserve(token_bound(text_));
    for (;;) {
      skip_space_and_comments(tokens);
      Token token = start_token();
      if (at_end()) {
        token.kind = Tok::kEnd;
        tokens.push_back(std::move(token));
        return tokens;
      }
      read_token(token);
      tokens.push_back(std::move(token));
    }
  }

 private:
  bool at_end() const { return position_ >= text_.size(); }
  char peek(std::size_t ahead = 0) const {
    return position_ + ahead < text_.size() ? text_[position_ + ahead] : '\0';
  }
  void advance() {
    // line_ starts at 1 and grows only at '\n', so a '\r' before it does not add a line.
    if (text_[position_] == '\n') ++line_;
    ++position_;
  }
  Token start_token() const {
    Token token;
    token.start = text_.data() + position_;
    token.file = file_;
    token.line = line_;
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
          opening.size = 2;
          tokens.push_back(std::move(opening));
          // at_end is now true, so run appends the end token next.
          return;
        }
        advance();
        advance();
      } else {
        return;
      }
    }
  }

  // Reads one token; its kind and extent are all it records, the rest is
  // read back from the source (see Token).
  void read_token(Token& token) {
    const std::size_t start = position_;
    const char c = peek();
    if (is_name_start(c)) {
      while (!at_end() && is_name_char(peek())) advance();
      const std::string_view word = text_.substr(start, position_ - start);
      token.kind = Tok::kName;
      for (const Keyword& k : kKeywords) {
        if (same_lower(word, k.word)) token.kind = k.kind;
      }
      // The length limit applies only to names; a name that is too long becomes an error whose key
      // states the limit.
      if (token.kind == Tok::kName && word.size() > kMaxNameChars) token.kind = Tok::kError;
    } else if (is_digit(c)) {
      std::uint64_t value = 0;
      bool too_big = false;
      while (!at_end() && is_digit(peek())) {
        value = value * 10 + static_cast<std::uint64_t>(peek() - '0');
        // Once past Cell's maximum the number is an error; resetting value to 0 keeps further
        // digits from overflowing the 64-bit sum.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<Cell>::max())) {
          too_big = true;
          value = 0;
        }
        advance();
      }
      token.kind = too_big ? Tok::kError : Tok::kNumber;
      // Digits that run straight into letters or '_', as in 12ab, are taken whole as one error
      // token.
      if (!at_end() && is_name_char(peek())) {
        while (!at_end() && is_name_char(peek())) advance();
        token.kind = Tok::kError;
      }
    } else if (c == '"') {
      advance();
      while (!at_end() && peek() != '"' && peek() != '\n') advance();
      // A quote must close on its own line; reaching a newline or the end of the text makes the
      // token from the opening quote an error.
      if (at_end() || peek() != '"') {
        token.kind = Tok::kError;
      } else {
        advance();
        token.kind = Tok::kString;
      }
    } else {
      token.kind = Tok::kError;
      for (const Punctuation& p : kPunctuation) {
        // substr clips at the end of the text, so a spelling longer than what is left cannot
        // match.
        if (text_.substr(position_, p.text.size()) == p.text) {
          for (std::size_t i = 0; i < p.text.size(); ++i) advance();
          token.kind = p.kind;
          break;
        }
      }
      if (token.kind == Tok::kError) {
        advance();
        // Skip the rest of a multi-byte character, so it makes one error.
        const unsigned char u = static_cast<unsigned char>(c);
        // After a non-ASCII lead byte the UTF-8 continuation bytes (10xxxxxx) are skipped, so é
        // makes one error token, not two.
        if (u < 0x20 || u >= 0x7F) {
          while (!at_end() && (static_cast<unsigned char>(peek()) & 0xC0) == 0x80) advance();
        }
      }
    }
    token.size = static_cast<std::uint32_t>(position_ - start);
  }

  std::string_view text_;
  std::uint32_t file_;
  std::size_t position_ = 0;
  std::uint32_t line_ = 1;
};

}  // namespace

std::vector<Token> tokenize(std::string_view text, std::uint32_t file) {
  return Lexer(text, file).run();
}

std::string Token::text() const {
  if (kind == Tok::kError && !is_plain(*start)) return "?";
  return std::string(start, size);
}

std::string Token::key() const {
  const std::string_view written(start, size);
  switch (kind) {
    // Only closed strings become kString, so size is at least 2 and both quotes can be stripped.
    case Tok::kString: return std::string(written.substr(1, size - 2));
    case Tok::kEnd: return {};
    case Tok::kError: break;
    // Names and keywords give their lowercase spelling; numbers and punctuation give an empty key.
    default: return is_name_start(*start) ? lower(written) : std::string();
  }
  // Why the lexer refused these bytes, read from what they are.
  const char c = *start;
  if (written.substr(0, 2) == "/*") return "this comment is never closed: end it with */";
  if (is_name_start(c))
    return "this name is longer than " + std::to_string(kMaxNameChars) + " characters";
  // Digits followed by a letter read as a malformed number; all digits means the value overflowed.
  if (is_digit(c)) {
    for (char d : written) {
      if (!is_digit(d)) return "a number cannot have letters in it: '" + std::string(written) + "'";
    }
    return "this number is too big; the largest is 2147483647";
  }
  if (c == '"') return "this text has no closing \" on its line";
  if (is_plain(c)) return std::string("the character '") + c + "' is not part of the language";
  return "this character is not part of the language (only plain ASCII is)";
}

Cell Token::value() const {
  Cell value = 0;
  // Meant for kNumber tokens, which the lexer checked fit in a Cell, so the sum stays in range.
  for (char d : std::string_view(start, size)) value = value * 10 + (d - '0');
  return value;
}

std::string describe(Tok kind) {
  switch (kind) {
    case Tok::kEnd: return "the end of the file";
    case Tok::kName: return "a name";
    case Tok::kNumber: return "a number";
    case Tok::kString: return "a quoted file name";
    case Tok::kError: return "something unknown";
    default: break;
  }
  // Keywords are searched before punctuation, so kAnd reads as 'and' rather than '&&', and
  // kNotEqual as '!=', which comes before '<>'.
  for (const Keyword& k : kKeywords) {
    if (k.kind == kind) return "'" + std::string(k.word) + "'";
  }
  for (const Punctuation& p : kPunctuation) {
    if (p.kind == kind) return "'" + std::string(p.text) + "'";
  }
  return "?";
}

std::vector<std::string_view> keyword_names() {
  std::vector<std::string_view> names;
  for (const Keyword& k : kKeywords) names.push_back(k.word);
  return names;
}

}  // namespace gearfray::robots
