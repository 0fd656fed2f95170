#include <string>
#include <vector>

#include "robots/builtins.h"
#include "robots/parser.h"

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

// Folds a constant: takes back the kConst instructions of the operands.
Value Parser::fold(std::size_t operands, Cell value) {
  truncate(here() - operands);
  return emit_constant(value);
}

// a or b, a and b: the right side (the operators that bind tighter, from
// `right_level` on) runs only when it decides the result; the result is 1
// or 0.
Value Parser::logical(Value left, bool is_or, int right_level) {
  if (left.constant) {
    truncate(here() - 1);
    const std::size_t mark = here();
    const bool decided = is_or ? left.value != 0 : left.value == 0;
    const Value right = binary_expression(right_level);
    if (decided) {
      truncate(mark);
      return emit_constant(is_or ? 1 : 0);
    }
    if (right.constant) return fold(1, right.value != 0);
    emit(Op::kNot);
    emit(Op::kNot);
    return {};
  }
  // or: a; jz right; 1; jump end; right: b; not; not; end:
  // and: a; jz zero; b; not; not; jump end; zero: 0; end:
  const std::size_t skip = emit(Op::kJumpIfZero);
  if (is_or) {
    emit_constant(1);
    const std::size_t to_end = emit(Op::kJump);
    patch_to_here(skip);
    binary_expression(right_level);
    emit(Op::kNot);
    emit(Op::kNot);
    patch_to_here(to_end);
  } else {
    binary_expression(right_level);
    emit(Op::kNot);
    emit(Op::kNot);
    const std::size_t to_end = emit(Op::kJump);
    patch_to_here(skip);
    emit_constant(0);
    patch_to_here(to_end);
  }
  return {};
}

Cell Parser::apply(Op op, Cell a, Cell b) {
  switch (op) {
    case Op::kAdd: return wrap_add(a, b);
    case Op::kSub: return wrap_sub(a, b);
    case Op::kMul: return wrap_mul(a, b);
    case Op::kDiv: return robot_div(a, b);
    case Op::kMod: return robot_mod(a, b);
    case Op::kEqual: return a == b;
    case Op::kNotEqual: return a != b;
    case Op::kLess: return a < b;
    case Op::kLessEqual: return a <= b;
    case Op::kGreater: return a > b;
    case Op::kGreaterEqual: return a >= b;
    case Op::kBitAnd: return robot_bit_and(a, b);
    case Op::kBitOr: return robot_bit_or(a, b);
    case Op::kBitXor: return robot_bit_xor(a, b);
    case Op::kShiftLeft: return robot_shift_left(a, b);
    case Op::kShiftRight: return robot_shift_right(a, b);
    default: return 0;
  }
}

Value Parser::binary(Op op, Value left, Value right) {
  if (left.constant && right.constant) return fold(2, apply(op, left.value, right.value));
  emit(op);
  return {};
}

Value Parser::binary_expression(int min_level) {
  // The operands of a comparison are where a '=' meant as '==' turns up.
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
    left = binary(op->op, left, right);
  }
}

Value Parser::unary() {
  if (accept(Tok::kMinus)) {
    Nesting nest(*this, peek());
    const Value v = unary();
    if (v.constant) return fold(1, wrap_neg(v.value));
    emit(Op::kNeg);
    return {};
  }
  if (accept(Tok::kPlus)) {
    Nesting nest(*this, peek());
    return unary();
  }
  if (accept(Tok::kNot)) {
    Nesting nest(*this, peek());
    const Value v = unary();
    if (v.constant) return fold(1, v.value == 0);
    emit(Op::kNot);
    return {};
  }
  if (accept(Tok::kBitNot)) {
    Nesting nest(*this, peek());
    const Value v = unary();
    if (v.constant) return fold(1, robot_bit_not(v.value));
    emit(Op::kBitNot);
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
      return emit_constant(t.value());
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
      emit(Op::kPop);
    }
    emit(Op::kConst, 0);
    return {};
  }
  if (s->kind == Symbol::kConstant) {
    if (at(Tok::kLeftBracket)) fail(peek(), "'" + name.text() + "' is a constant, not an array");
    return emit_constant(s->value);
  }
  if (s->size) {
    if (!at(Tok::kLeftBracket)) {
      report(name, "'" + name.text() + "' is an array: pick one element with " + name.text() +
                       "[index]");
      emit(Op::kConst, 0);
      return {};
    }
    next();
    const Token& index_token = peek();
    const Value index = expression();
    expect(Tok::kRightBracket, "after the index");
    check_constant_index(index, *s, index_token);
    emit_element(*s, false);
    return {};
  }
  if (at(Tok::kLeftBracket)) fail(peek(), "'" + name.text() + "' is not an array, so it has no [index]");
  load(s);
  return {};
}

// A call of a built-in or of a function of the robot; leaves its result.
void Parser::call(const Token& name) {
  next();  // (
  const Builtin builtin = find_builtin(name.key());
  const std::optional<std::uint32_t> function = scopes_.function_number(name.key());
  const Symbol* variable = scopes_.lookup(name.key());
  const std::vector<bool>* arrays = !variable && builtin == Builtin::kCount && function
                                        ? &scopes_.function(*function).array_parameters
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
  std::string parameters;
  if (variable) {
    report(name, "'" + name.text() + "' is a " + kind_name(*variable) + ", not a function");
  } else if (builtin != Builtin::kCount) {
    wanted = builtin_info(builtin).arguments;
    parameters = std::string(builtin_info(builtin).parameters);
    if (wanted == given) {
      emit(Op::kBuiltin, static_cast<std::int32_t>(builtin));
      return;
    }
  } else if (function) {
    wanted = scopes_.function(*function).array_parameters.size();
    if (wanted == given) {
      emit(Op::kCall, static_cast<std::int32_t>(*function));
      return;
    }
  } else {
    report(name, "there is no function named '" + name.text() + "'");
  }
  if (wanted != given) {
    std::string text = name.text() + " takes " + count_text(wanted);
    if (!parameters.empty()) text += " (" + parameters + ")";
    report(name, text + " but is given " + std::to_string(given));
  }
  // Keep the stack as a call would leave it.
  for (std::size_t i = 0; i < pushed; ++i) emit(Op::kPop);
  emit(Op::kConst, 0);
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
      emit(Op::kLoadLocal, cell);
      emit(Op::kLoadLocal, cell + 1);
    } else {
      emit(s->kind == Symbol::kGlobal ? Op::kGlobalArrayRef : Op::kLocalArrayRef, cell,
           static_cast<std::int32_t>(s->size));
    }
    return;
  }
  report(t, "value " + std::to_string(position + 1) + " given to " + callee.text() +
                " must be an array: write the array's name alone, like " + callee.text() +
                "(seen)");
  expression();
  emit(Op::kConst, 0);
}

std::string Parser::count_text(std::size_t n) {
  if (n == 0) return "no values";
  return std::to_string(n) + (n == 1 ? " value" : " values");
}

}  // namespace gearfray::robots
