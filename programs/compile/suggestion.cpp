/*
 * Finds the name a misspelled one may have meant: edit_distance counts case-blind letter edits,
 * counting a swap of neighbours as one, and declared_names walks a source's tokens for the names
 * it declares. language_words lists the keywords and built-in function names, and closest_name
 * picks the nearest candidate within a limit set by the length of the wanted name. The functions
 * keep no shared state; a caller gathers candidates from the other two and passes them to
 * closest_name.
 */
#include "programs/compile/suggestion.h"

#include <algorithm>
#include <cctype>

#include "machine/builtins.h"
#include "lang/lexer.h"

namespace gearfray::robots {

namespace {

// tolower takes a value that fits unsigned char, so a byte above 127 in a signed char is converted
// before the call.
char folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Equal length and equal letters apart from case, so "COUNT" and "count" match.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return folded(x) == folded(y); });
}

}  // namespace

std::size_t edit_distance(std::string_view a, std::string_view b) {
  // The distance table three rows at a time: two letters swapped, the
  // commonest slip of the fingers, is one edit.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  // Row 0: turning the empty start of a into the first j letters of b takes j insertions.
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = folded(a[i - 1]) == folded(b[j - 1]);
      // Deletion, insertion, or replacement, which costs nothing when the letters match apart from
      // case.
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
      // When the last two letters of each prefix are the same pair swapped, the row two back plus
      // one is a candidate: "ab" to "ba" gives before[0] + 1 = 1.
      if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) &&
          folded(a[i - 2]) == folded(b[j - 1]))
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    // The two swaps rotate the rows: before takes row i-1, last takes the row just filled, and row
    // reuses the oldest vector, which the next pass overwrites.
    std::swap(before, last);
    std::swap(last, row);
  }
  // When a is empty the loop never runs and last is still row 0, so "" against "scan" gives 4.
  return last[b.size()];
}

std::vector<std::string> declared_names(std::string_view text) {
  const std::vector<Token> tokens = tokenize(text, 0);
  std::vector<std::string> names;
  // Inside "var a, b[4] = 1;" or "const A = 1, B = 2;": every name after
  // the keyword or a comma, up to the semicolon. Inside "func f(a, b)":
  // the function's name and the names up to the closing bracket.
  enum class In { kNothing, kDeclaration, kParameters } in = In::kNothing;
  // Set by a keyword, an opening bracket or a comma, and cleared on the next token, so only the
  // name directly after one of those is taken.
  bool name_expected = false;
  int depth = 0;  // brackets inside a declaration's value
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    if (name_expected && token.kind == Tok::kName) names.push_back(token.text());
    name_expected = false;
    switch (token.kind) {
      case Tok::kVar:
      case Tok::kConst:
        in = In::kDeclaration;
        name_expected = true;
        depth = 0;
        break;
      case Tok::kFunc:
        in = In::kNothing;
        name_expected = true;
        break;
      case Tok::kLeftParen:
        // Only a "(" straight after "func NAME" opens a parameter list; any other "(" is nesting
        // inside a value, as in STEP = (2 + 1).
        if (in == In::kNothing && i >= 2 && tokens[i - 1].kind == Tok::kName &&
            tokens[i - 2].kind == Tok::kFunc) {
          in = In::kParameters;
          name_expected = true;
        } else {
          ++depth;
        }
        break;
      case Tok::kLeftBracket:
        ++depth;
        break;
      case Tok::kRightBracket:
        --depth;
        break;
      case Tok::kRightParen:
        if (in == In::kParameters) in = In::kNothing;
        else --depth;
        break;
      case Tok::kComma:
        // A comma starts a new name in a parameter list, or in a declaration outside any brackets:
        // "shots[4] = 0, seen" takes seen, while the comma in a call such as max(a, b) inside a
        // value does not.
        name_expected = (in == In::kParameters) || (in == In::kDeclaration && depth <= 0);
        break;
      case Tok::kSemicolon:
      // A semicolon ends a declaration and "{" ends a function header.
      case Tok::kLeftBrace:
        in = In::kNothing;
        break;
      default:
        break;
    }
  }
  return names;
}

std::vector<std::string> language_words() {
  std::vector<std::string> words;
  // Each token kind from kConst to kNot is described; only descriptions in quotes, like "'while'",
  // are keywords, and the quotes are cut off.
  for (auto kind = static_cast<int>(Tok::kConst); kind <= static_cast<int>(Tok::kNot); ++kind) {
    std::string word = describe(static_cast<Tok>(kind));  // "'while'"
    if (word.size() > 2 && word.front() == '\'') words.push_back(word.substr(1, word.size() - 2));
  }
  for (int builtin = 0; builtin < kBuiltinCount; ++builtin)
    words.emplace_back(builtin_info(static_cast<Builtin>(builtin)).name);
  return words;
}

std::optional<std::string> closest_name(std::string_view wanted,
                                        const std::vector<std::string>& candidates) {
  // The limit is a third of the length, at least one: "fi" allows 1 edit, "countr" allows 2.
  const std::size_t allowed = std::max<std::size_t>(1, wanted.size() / 3);
  std::optional<std::string> best;
  // Starting one past the limit accepts only distances within it; the strict comparison below
  // keeps the first of equally near candidates.
  std::size_t best_distance = allowed + 1;
  for (const std::string& candidate : candidates) {
    // The wanted name itself, in any letter case, is never suggested.
    if (same_name(candidate, wanted)) continue;
    const std::size_t distance = edit_distance(wanted, candidate);
    if (distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace gearfray::robots
