#include <string>
#include <vector>

#include "machine/builtins.h"
#include "lang/parser.h"

namespace gearfray::robots {
namespace {

// How a binary operator binds. Left: a - b - c is (a - b) - c. None: the
// operator takes two operands only, and a < b < c is refused.
enum class Associativity { kLeft, kNone };

struct BinaryOperator {
  Tok token;
  int level;  // a higher level binds tighter
  Associativity associativity;
  // The instruction; kCount for "and" and "or", whose right side runs only
  // when it decides the result.
  Op op;
};

constexpr int kLowestLevel = 1;
constexpr int kComparisonLevel = 3;

// Every binary operator of the language. "or" binds loosest, so that
// "a or b and c" is "a or (b and c)"; the bit operators bind as in C among
// themselves (shifts, then &, ^ and |), all of them tighter than the
// comparisons; then sums and products.
constexpr BinaryOperator kBinaryOperators[] = {
    {Tok::kOr, 1, Associativity::kLeft, Op::kCount},
    {Tok::kAnd, 2, Associativity::kLeft, Op::kCount},
    {Tok::kEqual, kComparisonLevel, Associativity::kNone, Op::kEqual},
    {Tok::kNotEqual, kComparisonLevel, Associativity::kNone, Op::kNotEqual},
    {Tok::kLess, kComparisonLevel, Associativity::kNone, Op::kLess},
    {Tok::kLessEqual, kComparisonLevel, Associativity::kNone, Op::kLessEqual},
    {Tok::kGreater, kComparisonLevel, Associativity::kNone, Op::kGreater},
    {Tok::kGreaterEqual, kComparisonLevel, Associativity::kNone, Op::kGreaterEqual},
    {Tok::kBitOr, 4, Associativity::kLeft, Op::kBitOr},
    {Tok::kBitXor, 5, Associativity::kLeft, Op::kBitXor},
    {Tok::kBitAnd, 6, Associativity::kLeft, Op::kBitAnd},
    {Tok::kShiftLeft, 7, Associativity::kLeft, Op::kShiftLeft},
    {Tok::kShiftRight, 7, Associativity::kLeft, Op::kShiftRight},
    {Tok::kPlus, 8, Associativity::kLeft, Op::kAdd},
    {Tok::kMinus, 8, Associativity::kLeft, Op::kSub},
    {Tok::kStar, 9, Associativity::kLeft, Op::kMul},
    {Tok::kSlash, 9, Associativity::kLeft, Op::kDiv},
    {Tok::kPercent, 9, Associativity::kLeft, Op::kMod},
};

const BinaryOperator* binary_operator(Tok kind) {
  for (const BinaryOperator& op : kBinaryOperators) {
    if (op.token == kind) return &op;
  }
  return nullptr;
}

}  // namespace

Value Parser::expression() {
  Nesting nest(*this, peek());
  return binary_expression(kLowestLevel);
}

// a or b, a and b: the right side (the operators that bind tighter, from
// `right_level` on) runs only when it decides the result; the result is 1
// or 0.
Value Parser::logical(Value left, bool is_or, int right_level) {
  if (left.constant) {
    emitter_.truncate(emitter_.here() - 1);
    const std::size_t mark = emitter_.here();
    const bool decided = is_or ? left.value != 0 : left.value == 0;
    const Value right = binary_expression(right_level);
    if (decided) {
      emitter_.truncate(mark);
      return emitter_.emit_constant(is_or ? 1 : 0);
    }
    if (right.constant) return emitter_.fold(1, right.value != 0);
    emitter_.emit(Op::kNot);
    emitter_.emit(Op::kNot);
    return {};
  }
  // or: a; jz right; 1; jump end; right: b; not; not; end:
  // and: a; jz zero; b; not; not; jump end; zero: 0; end:
  const std::size_t skip = emitter_.emit(Op::kJumpIfZero);
  if (is_or) {
    emitter_.emit_constant(1);
    const std::size_t to_end = emitter_.emit(Op::kJump);
    emitter_.patch_to_here(skip);
    binary_expression(right_level);
    emitter_.emit(Op::kNot);
    emitter_.emit(Op::kNot);
    emitter_.patch_to_here(to_end);
  } else {
    binary_expression(right_level);
    emitter_.emit(Op::kNot);
    emitter_.emit(Op::kNot);
    const std::size_t to_end = emitter_.emit(Op::kJump);
    emitter_.patch_to_here(skip);
    emitter_.emit_constant(0);
    emitter_.patch_to_here(to_end);
  }
  return {};
}

// Precedence climbing: an operand, then each operator of `min_level` or
// tighter with its right operand, which takes only the operators that bind
// tighter than that operator; so a - b - c is (a - b) - c and a + b * c is
// a + (b * c).
Value Parser::binary_expression(int min_level) {
  // Until a comparison (or "and", "or") is read here, a comparison may
  // still follow the operand: a '=' there was meant as '=='. And the left
  // operand of a comparison cannot begin with '='.
  bool comparison_open = min_level <= kComparisonLevel;
  if (comparison_open && at(Tok::kAssign)) fail(peek(), "expected a value here, but found '='");
  Value left = unary();
  for (;;) {
    const BinaryOperator* op = binary_operator(peek().kind);
    if (!op || op->level < min_level) {
      if (comparison_open && at(Tok::kAssign))
        fail(peek(), "to compare two values write '==' (a single '=' gives a variable a value)");
      return left;
    }
    next();
    if (op->level <= kComparisonLevel) comparison_open = false;
    if (op->op == Op::kCount) {
      left = logical(left, op->token == Tok::kOr, op->level + 1);
      continue;
    }
    const Value right = binary_expression(op->level + 1);
    if (op->associativity == Associativity::kNone) {
      const BinaryOperator* after = binary_operator(peek().kind);
      if (after && after->level == op->level)
        fail(peek(), "compare two values at a time: write a < b and b < c");
    }
    left = emitter_.binary(op->op, left, right);
  }
}

Value Parser::unary() {
  if (accept(Tok::kMinus)) {
    Nesting nest(*this, peek());
    const Value v = unary();
    if (v.constant) return emitter_.fold(1, wrap_neg(v.value));
    emitter_.emit(Op::kNeg);
    return {};
  }
  if (accept(Tok::kPlus)) {
    Nesting nest(*this, peek());
    return unary();
  }
  if (accept(Tok::kNot)) {
    Nesting nest(*this, peek());
    const Value v = unary();
    if (v.constant) return emitter_.fold(1, v.value == 0);
    emitter_.emit(Op::kNot);
    return {};
  }
  if (accept(Tok::kBitNot)) {
    Nesting nest(*this, peek());
    const Value v = unary();
    if (v.constant) return emitter_.fold(1, robot_bit_not(v.value));
    emitter_.emit(Op::kBitNot);
    return {};
  }
  return primary();
}

Value Parser::primary() {
  check_lexer_error();
  const Token& t = peek();
  switch (t.kind) {
    case Tok::kNumber:
      next();
      return emitter_.emit_constant(t.value());
    case Tok::kLeftParen: {
      next();
      const Value v = expression();
      expect(Tok::kRightParen, "to close the '('");
      return v;
    }
    case Tok::kName:
      next();
      return name_value(t);
    default:
      fail(t, "expected a value here (a number, a name or '('), but found " + found());
  }
}

Value Parser::name_value(const Token& name) {
  if (at(Tok::kLeftParen)) {
    call(name);
    return {};
  }
  const Symbol* s = scopes_.lookup(name.key());
  if (!s) {
    if (scopes_.function_number(name.key()) || find_builtin(name.key()) != Builtin::kCount)
      report(name, "'" + name.text() + "' is a function: call it with " + name.text() + "(...)");
    else
      report(name, "there is no variable, constant or function named '" + name.text() + "'");
    if (accept(Tok::kLeftBracket)) {
      expression();
      expect(Tok::kRightBracket, "after the index");
      emitter_.emit(Op::kPop);
    }
    emitter_.emit(Op::kConst, 0);
    return {};
  }
  if (s->kind == Symbol::kConstant) {
    if (at(Tok::kLeftBracket)) fail(peek(), "'" + name.text() + "' is a constant, not an array");
    return emitter_.emit_constant(s->value);
  }
  if (s->size) {
    if (!at(Tok::kLeftBracket)) {
      report(name, "'" + name.text() + "' is an array: pick one element with " + name.text() +
                       "[index]");
      emitter_.emit(Op::kConst, 0);
      return {};
    }
    next();
    const Token& index_token = peek();
    const Value index = expression();
    expect(Tok::kRightBracket, "after the index");
    check_constant_index(index, *s, index_token);
    emitter_.emit_element(*s, false);
    return {};
  }
  if (at(Tok::kLeftBracket)) fail(peek(), "'" + name.text() + "' is not an array, so it has no [index]");
  emitter_.load(*s);
  return {};
}

// A call of a built-in or of a function of the robot; leaves its result.
void Parser::call(const Token& name) {
  next();  // (
  // The robot's own names come before the built-ins': a variable or a
  // function of the robot hides the built-in of its name.
  const Symbol* variable = scopes_.lookup(name.key());
  const std::optional<std::uint32_t> function =
      variable ? std::nullopt : scopes_.function_number(name.key());
  const Builtin builtin =
      variable || function ? Builtin::kCount : find_builtin(name.key());
  const std::vector<bool>* arrays = function ? &scopes_.function(*function).array_parameters
                                             : nullptr;
  std::size_t given = 0;
  std::size_t pushed = 0;  // cells: an array takes two
  if (!at(Tok::kRightParen)) {
    do {
      if (arrays && given < arrays->size() && (*arrays)[given]) {
        array_argument(name, given);
        pushed += 2;
      } else {
        expression();
        ++pushed;
      }
      ++given;
    } while (accept(Tok::kComma));
  }
  expect(Tok::kRightParen, "to close the list of values given to " + name.text());
  std::size_t wanted = given;
  if (variable) {
    report(name, "'" + name.text() + "' is a " + kind_name(*variable) + ", not a function");
  } else if (builtin != Builtin::kCount) {
    if (const Builtin taking = find_builtin(name.key(), given); taking != Builtin::kCount) {
      emitter_.emit(Op::kBuiltin, static_cast<std::int32_t>(taking));
      return;
    }
    const BuiltinArity arity = builtin_arity(builtin);
    // The list of values of the form that takes the most.
    const Builtin longest = find_builtin(name.key(), arity.most);
    const std::string listed = std::string(builtin_info(longest).parameters);
    std::string text = name.text() + " takes ";
    if (arity.fewest == arity.most)
      text += count_text(arity.most);
    else
      text += std::to_string(arity.fewest) + (arity.most == arity.fewest + 1 ? " or " : " to ") +
              std::to_string(arity.most) + " values";
    if (!listed.empty()) text += " (" + listed + ")";
    report(name, text + " but is given " + std::to_string(given));
  } else if (function) {
    wanted = scopes_.function(*function).array_parameters.size();
    if (wanted == given) {
      emitter_.emit(Op::kCall, static_cast<std::int32_t>(*function));
      return;
    }
  } else {
    report(name, "there is no function named '" + name.text() + "'");
  }
  if (wanted != given) {
    report(name, name.text() + " takes " + count_text(wanted) + " but is given " +
                     std::to_string(given));
  }
  // Keep the stack as a call would leave it.
  for (std::size_t i = 0; i < pushed; ++i) emitter_.emit(Op::kPop);
  emitter_.emit(Op::kConst, 0);
}

// An argument for an array parameter: the name of an array, whose
// reference and size it pushes.
void Parser::array_argument(const Token& callee, std::size_t position) {
  check_lexer_error();
  const Token& t = peek();
  const Symbol* s = t.kind == Tok::kName ? scopes_.lookup(t.key()) : nullptr;
  const bool ends = peek(1).kind == Tok::kComma || peek(1).kind == Tok::kRightParen;
  if (s && s->size && s->kind != Symbol::kConstant && ends) {
    next();
    const auto cell = static_cast<std::int32_t>(s->cell);
    if (s->reference) {
      emitter_.emit(Op::kLoadLocal, cell);
      emitter_.emit(Op::kLoadLocal, cell + 1);
    } else {
      emitter_.emit(s->kind == Symbol::kGlobal ? Op::kGlobalArrayRef : Op::kLocalArrayRef, cell,
           static_cast<std::int32_t>(s->size));
    }
    return;
  }
  report(t, "value " + std::to_string(position + 1) + " given to " + callee.text() +
                " must be an array: write the array's name alone, like " + callee.text() +
                "(seen)");
  expression();
  emitter_.emit(Op::kConst, 0);
}

std::string Parser::count_text(std::size_t n) {
  if (n == 0) return "no values";
  return std::to_string(n) + (n == 1 ? " value" : " values");
}

}  // namespace gearfray::robots
