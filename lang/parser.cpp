/*
 * Compiles the token stream by recursive descent, emitting each function's code through emitter_
 * into whichever FunctionInfo is currently set; top-level var and const go into function 0, the
 * start code. Errors go to sources_: report records one and parsing goes on, while fail records
 * one and throws SyntaxError. The catches in program and block then skip ahead to a token where
 * parsing can resume. Each loop pushes a Loop onto loops_ to collect its break and continue jumps,
 * which are patched to their targets once the loop's code is complete. After the last declaration,
 * the start code gets a call to main, a pop and a halt.
 */
#include "lang/parser.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "machine/builtins.h"
#include "lang/compiler.h"

namespace gearfray::robots {

namespace {

// The arithmetic of an assignment's operator: none (Op::kCount) for '=',
// the compound ones' own for "+=" and the rest; nullopt for a token that
// is no assignment.
std::optional<Op> assignment_arithmetic(Tok kind) {
  // Op::kCount is the marker for plain '=', meaning no arithmetic; callers test for it before
  // emitting an operator.
  switch (kind) {
    case Tok::kAssign: return Op::kCount;
    case Tok::kPlusAssign: return Op::kAdd;
    case Tok::kMinusAssign: return Op::kSub;
    case Tok::kStarAssign: return Op::kMul;
    case Tok::kSlashAssign: return Op::kDiv;
    case Tok::kPercentAssign: return Op::kMod;
    default: return std::nullopt;
  }
}

}  // namespace

// ---------------------------------------------------------------- errors
void Parser::fail_after_previous(std::string message) {
  // The message is placed at the end column of the token just read, which is where the missing
  // piece belongs; before any token has been read, the first token is used.
  const Token& prev = tokens_[pos_ > 0 ? pos_ - 1 : 0];
  sources_.report_at(prev.file, prev.line, sources_.end_column_of(prev), std::move(message));
  throw SyntaxError{};
}
void Parser::report(const Token& at, std::string message) {
  sources_.report(at, std::move(message));
}
void Parser::fail(const Token& at, std::string message) { sources_.fail(at, std::move(message)); }

// --------------------------------------------------------------- tokens
const Token& Parser::peek(std::size_t ahead) const {
  // Clamped to the last token, which is the single kEnd, so looking past the end keeps returning
  // kEnd.
  const std::size_t at = std::min(pos_ + ahead, tokens_.size() - 1);
  return tokens_[at];
}
const Token& Parser::next() {
  const Token& t = peek();
  // The reference is taken before pos_ moves, and pos_ never passes the final token, so repeated
  // next() at the end stays on kEnd.
  if (pos_ < tokens_.size() - 1) ++pos_;
  return t;
}
bool Parser::accept(Tok kind) {
  if (!at(kind)) return false;
  next();
  return true;
}
// A lexer error stands for itself wherever it turns up.
void Parser::check_lexer_error() {
  // A kError token's key() holds the lexer's reason, which becomes the message.
  if (at(Tok::kError)) fail(peek(), peek().key());
}
const Token& Parser::expect(Tok kind, const std::string& what) {
  check_lexer_error();
  // A missing ';' is recovered only when the next token is on a later line or in another file.
  // Example: "x = 1" then "y = 2;" on the next line reports after '1', returns '1' without
  // consuming anything, and y's line is still parsed.
  if (!at(kind) && kind == Tok::kSemicolon && pos_ > 0) {
    // A ';' missing at the end of a line: report it and read on as if
    // it stood there, so the next line is still checked.
    const Token& prev = tokens_[pos_ - 1];
    if (peek().file != prev.file || peek().line > prev.line) {
      sources_.report_at(prev.file, prev.line, sources_.end_column_of(prev), "missing ';' " + what);
      return prev;
    }
  }
  if (!at(kind)) {
    // Closing tokens are reported after the previous token rather than at the unexpected one.
    if (kind == Tok::kSemicolon || kind == Tok::kRightParen || kind == Tok::kRightBracket)
      fail_after_previous("missing " + describe(kind) + " " + what);
    fail(peek(), "expected " + describe(kind) + " " + what + ", but found " + found());
  }
  return next();
}
std::string Parser::found() const {
  const Token& t = peek();
  if (t.kind == Tok::kEnd) return "the end of the file";
  if (t.kind == Tok::kName) return "'" + t.text() + "'";
  // Where describe has no wording ("?"), the token's own spelling is shown instead.
  return describe(t.kind) == "?" ? "'" + t.text() + "'" : describe(t.kind);
}

// -------------------------------------------------------------- program
void Parser::program() {
  while (!at(Tok::kEnd)) {
    const std::size_t start = pos_;
    try {
      emitter_.set_place(tokens_[pos_]);
      check_lexer_error();
      if (at(Tok::kFunc)) {
        function_definition();
      } else if (at(Tok::kVar)) {
        // Top-level declarations emit into function 0, so global initialisers run in the start
        // code before the call to main.
        emitter_.set_function(scopes_.function(0));
        variable_declaration(true);
      } else if (at(Tok::kConst)) {
        emitter_.set_function(scopes_.function(0));
        constant_declaration(true);
      } else if (at(Tok::kLeftBrace)) {
        fail(peek(), "this block belongs to no function: write func name() before it");
      } else {
        fail(peek(), "expected 'func', 'var' or 'const' at the top of the file, but found " +
                         found());
      }
    } catch (const SyntaxError&) {
      // An error inside a function definition can leave the emitter set to that function, so it is
      // set back to function 0.
      emitter_.set_function(scopes_.function(0));
      skip_top_level();
      // If skipping consumed nothing, one token is dropped so that the loop always makes progress.
      if (pos_ == start) next();
    }
  }
  const std::optional<std::uint32_t> main = scopes_.function_number("main");
  if (!main || !scopes_.function(*main).defined) {
    sources_.report_at(0, 1, 1, "this robot has no main function: write func main() { ... }, "
                                "where the robot starts");
  } else if (scopes_.function(*main).parameters != 0) {
    const FunctionInfo& f = scopes_.function(*main);
    sources_.report_at(f.file, f.line, 1, "main takes no parameters: write func main()");
  }
  emitter_.set_function(scopes_.function(0));
  // The call is emitted whenever main has a number; its returned value is popped before the halt.
  if (main) {
    emitter_.emit(Op::kCall, static_cast<std::int32_t>(*main));
    emitter_.emit(Op::kPop);
  }
  emitter_.emit(Op::kHalt);
}

void Parser::skip_top_level() {
  // Stops before 'func' at any depth, and before 'var' or 'const' only outside braces; it also
  // stops after a ';' outside braces or after the '}' that brings the depth back to 0.
  int depth = 0;
  while (!at(Tok::kEnd)) {
    const Tok kind = peek().kind;
    if (kind == Tok::kFunc) return;
    if (depth == 0 && (kind == Tok::kVar || kind == Tok::kConst)) return;
    next();
    if (kind == Tok::kLeftBrace) {
      ++depth;
    } else if (kind == Tok::kRightBrace) {
      // A stray '}' at depth 0 is consumed and ends the skip there.
      if (depth > 0) --depth;
      if (depth == 0) return;
    } else if (kind == Tok::kSemicolon && depth == 0) {
      return;
    }
  }
}

void Parser::function_definition() {
  next();  // func
  check_lexer_error();
  const Token& name = expect(Tok::kName, "for the function's name after 'func'");
  // Index 0 means the function cannot be kept, because 0 is the start code. Its body then goes
  // into the local scrap, which is discarded when this call returns.
  const std::uint32_t index = scopes_.function_to_define(name);
  // A function that cannot be kept is still compiled, into a scrap
  // frame, so that the errors inside it are found.
  FunctionInfo scrap;
  FunctionInfo& fn = index ? scopes_.function(index) : scrap;
  emitter_.set_function(fn);
  fn.defined = true;
  // Locals are reset so that a second definition of the same name starts from an empty frame.
  fn.locals = 0;
  fn.local_names.clear();
  fn.file = name.file;
  fn.line = name.line;
  scopes_.begin_function();
  // A SyntaxError thrown after a loop's emplace_back and before its pop_back leaves an entry
  // behind; clearing here keeps such an entry from capturing this function's break or continue.
  loops_.clear();
  std::uint32_t parameters = 0;
  expect(Tok::kLeftParen, "after the function's name");
  if (!at(Tok::kRightParen)) {
    do {
      check_lexer_error();
      const Token& parameter = expect(Tok::kName, "for a parameter name");
      if (accept(Tok::kLeftBracket)) {
        expect(Tok::kRightBracket, "after '[' of an array parameter (write name[])");
        scopes_.declare_local(fn, parameter, 1, true);
        // An array parameter is declared as a size-1 reference and counts as two parameter cells.
        parameters += 2;
      } else {
        scopes_.declare_local(fn, parameter, 0);
        ++parameters;
      }
    } while (accept(Tok::kComma));
  }
  expect(Tok::kRightParen, "after the parameters");
  fn.parameters = parameters;
  block();
  // Every function ends with an implicit "return 0", placed at the token just read, normally the
  // closing '}'.
  emitter_.set_place(tokens_[pos_ > 0 ? pos_ - 1 : 0]);
  emitter_.emit_constant(0);
  emitter_.emit(Op::kReturn);
  Emitter::trim(fn);
  emitter_.set_function(scopes_.function(0));
}

// -------------------------------------------------------------- declare
std::uint32_t Parser::hidden_local() {
  FunctionInfo& fn = emitter_.function();
  // Hidden locals share the kMaxLocalCells limit with declared ones; going over it throws.
  if (fn.locals >= kMaxLocalCells) fail(peek(), "this function has too many local variables");
  return fn.locals++;
}

// The value of a constant expression, or an error.
Cell Parser::constant_expression(const std::string& what) {
  // The expression's code is emitted and then cut back to `mark`, so only its folded value
  // survives. A non-constant expression is reported and yields 0, so the declaration carries on.
  const std::size_t mark = emitter_.here();
  const Token& start = peek();
  const Value v = expression();
  emitter_.truncate(mark);
  if (!v.constant) {
    report(start, what + " must be worked out from numbers and constants only");
    return 0;
  }
  return v.value;
}

void Parser::constant_declaration(bool top) {
  next();  // const
  do {
    check_lexer_error();
    const Token& name = expect(Tok::kName, "for the constant's name");
    expect(Tok::kAssign, "after the constant's name (const NAME = value;)");
    const Cell value = constant_expression("the value of a constant");
    if (top)
      scopes_.declare_global_constant(name, value);
    else
      scopes_.declare_local_constant(name, value);
  } while (accept(Tok::kComma));
  expect(Tok::kSemicolon, "at the end of the constant declaration");
}

void Parser::variable_declaration(bool top) {
  next();  // var
  do {
    check_lexer_error();
    const Token& name = expect(Tok::kName, "for the variable's name after 'var'");
    std::uint32_t size = 0;
    if (accept(Tok::kLeftBracket)) {
      const Token& size_token = peek();
      const Cell n = constant_expression("the size of an array");
      expect(Tok::kRightBracket, "after the array's size");
      // An out-of-range size is reported, and size 1 is used so that later uses of the name still
      // resolve.
      if (n < 1 || n > kMaxArrayCells) {
        report(size_token, "an array has 1 to " + std::to_string(kMaxArrayCells) +
                               " elements, not " + std::to_string(n));
        size = 1;
      } else {
        size = static_cast<std::uint32_t>(n);
      }
    }
    if (top)
      scopes_.declare_global(name, size);
    else
      scopes_.declare_local(emitter_.function(), name, size);
    if (accept(Tok::kAssign)) {
      // tokens_[pos_ - 1] is the '=' just accepted.
      if (size) fail(tokens_[pos_ - 1], "an array cannot be given a value when it is declared");
      const Value v = expression();
      (void)v;
      // The name is looked up again after declaring it, to get its symbol; a null result reaches
      // store_to, which emits nothing.
      store_to(scopes_.lookup(name.key()), name);
    } else if (!top && !size) {
      emitter_.emit_constant(0);
      store_to(scopes_.lookup(name.key()), name);
    }
  } while (accept(Tok::kComma));
  expect(Tok::kSemicolon, "at the end of the variable declaration");
}

void Parser::store_to(const Symbol* s, const Token& name) {
  // A null symbol's name was already reported by the caller.
  if (!s) return;  // already reported
  if (s->kind == Symbol::kConstant) {
    report(name, "'" + s->spelling + "' is a constant; its value cannot change");
    // The value is still popped, so the stack stays balanced after the error.
    emitter_.emit(Op::kPop);
  } else if (s->size) {
    report(name, "'" + s->spelling + "' is an array: give one element a value with " +
                     s->spelling + "[index] = ...");
    emitter_.emit(Op::kPop);
  } else if (s->kind == Symbol::kGlobal) {
    emitter_.emit(Op::kStoreGlobal, static_cast<std::int32_t>(s->cell));
  } else {
    emitter_.store_local(s->cell);
  }
}

// ----------------------------------------------------------- statements
void Parser::block() {
  const Token& open = expect(Tok::kLeftBrace, "to begin the block");
  // Nesting raises the depth for the block's lifetime; its destructor lowers it again even when a
  // SyntaxError passes through.
  Nesting nest(*this, open);
  scopes_.open_scope();
  while (!at(Tok::kRightBrace)) {
    // The '}' is reported as missing at the opening brace. The block returns without consuming the
    // token, so program() still sees 'func' or the end.
    if (at(Tok::kEnd) || at(Tok::kFunc)) {
      report(open, "missing '}': the block that begins here is not closed");
      scopes_.close_scope();
      return;
    }
    const std::size_t start = pos_;
    try {
      statement();
    } catch (const SyntaxError&) {
      skip_statement();
      // Progress guard: when nothing was skipped, one token is dropped, unless it is the '}' that
      // closes this block.
      if (pos_ == start && !at(Tok::kRightBrace)) next();
    }
  }
  // Consumes the closing '}'.
  next();
  scopes_.close_scope();
}

void Parser::skip_statement() {
  // Stops before a '}' that closes the enclosing block, and before 'func' or the end. It also
  // stops after a ';' at depth 0, or after the '}' that ends a nested block.
  int depth = 0;
  while (!at(Tok::kEnd) && !at(Tok::kFunc)) {
    const Tok kind = peek().kind;
    if (kind == Tok::kRightBrace) {
      if (depth == 0) return;
      --depth;
    }
    next();
    if (kind == Tok::kLeftBrace) ++depth;
    if (kind == Tok::kSemicolon && depth == 0) return;
    if (kind == Tok::kRightBrace && depth == 0) return;
  }
}

void Parser::statement() {
  emitter_.set_place(tokens_[pos_]);
  emitter_.start_statement();
  check_lexer_error();
  const Token& t = peek();
  switch (t.kind) {
    case Tok::kVar:
      variable_declaration(false);
      return;
    case Tok::kConst:
      constant_declaration(false);
      return;
    case Tok::kIf:
      if_statement();
      return;
    case Tok::kWhile:
      while_statement();
      return;
    case Tok::kFor:
      for_statement();
      return;
    case Tok::kBreak:
    case Tok::kContinue: {
      next();
      if (loops_.empty()) {
        report(t, "'" + t.text() + "' can only stand inside a while or for loop");
      } else {
        // The jump is emitted without a target; its position is kept in the innermost loop's list
        // and patched when that loop ends.
        const std::size_t jump = emitter_.emit(Op::kJump);
        (t.kind == Tok::kBreak ? loops_.back().breaks : loops_.back().continues).push_back(jump);
      }
      expect(Tok::kSemicolon, "after '" + t.text() + "'");
      return;
    }
    case Tok::kReturn:
      next();
      // A bare "return;" returns 0.
      if (at(Tok::kSemicolon))
        emitter_.emit_constant(0);
      else
        expression();
      emitter_.emit(Op::kReturn);
      expect(Tok::kSemicolon, "at the end of the return statement");
      return;
    case Tok::kLeftBrace:
      block();
      return;
    case Tok::kSemicolon:
      next();
      return;
    case Tok::kName:
      name_statement();
      return;
    case Tok::kElse:
      // fail never returns, so this case does not fall into default.
      fail(t, "this 'else' has no 'if' just before it");
    default:
      fail(t, "a statement cannot begin with " + found());
  }
}

void Parser::condition() { expression(); }

// In an if / else-if chain, each false condition jumps past its block. Every branch followed by
// 'else' ends with a jump to the chain's end, patched at the bottom. Example: "if a {} else if b
// {} else {}" records two such jumps.
void Parser::if_statement() {
  next();  // if
  std::vector<std::size_t> to_end;
  for (;;) {
    condition();
    const std::size_t skip = emitter_.emit_jump_if_false();
    block();
    if (!at(Tok::kElse)) {
      emitter_.patch_to_here(skip);
      break;
    }
    emitter_.set_place(tokens_[pos_]);
    to_end.push_back(emitter_.emit(Op::kJump));
    emitter_.patch_to_here(skip);
    next();  // else
    if (!accept(Tok::kIf)) {
      block();
      break;
    }
    // The else-if's test code is placed at its 'if' token.
    emitter_.set_place(tokens_[pos_ - 1]);
    emitter_.start_statement();
  }
  for (std::size_t jump : to_end) emitter_.patch_to_here(jump);
}

void Parser::while_statement() {
  next();  // while
  // top is where the back jump and every continue go, so the condition is tested again each time
  // round.
  const std::size_t top = emitter_.here();
  const std::size_t mark = emitter_.here();
  const Value v = expression_value();
  std::optional<std::size_t> exit;
  // Only a constant nonzero condition drops the test; "while 0" keeps its test and jump.
  if (v.constant && v.value != 0)
    emitter_.truncate(mark);  // while true: no test
  else
    exit = emitter_.emit_jump_if_false();
  loops_.emplace_back();
  block();
  emitter_.set_place(tokens_[pos_ - 1]);
  emitter_.emit(Op::kJump, static_cast<std::int32_t>(top));
  Loop loop = std::move(loops_.back());
  loops_.pop_back();
  // The exit and every break are patched after the back jump, so they leave the loop.
  if (exit) emitter_.patch_to_here(*exit);
  for (std::size_t jump : loop.breaks) emitter_.patch_to_here(jump);
  for (std::size_t jump : loop.continues) emitter_.patch(jump, top);
}

Value Parser::expression_value() { return expression(); }

// for i = first to last { ... }: last is worked out once; the loop runs
// with i = first, first + 1, ..., last, and not at all when first > last.
void Parser::for_statement() {
  next();  // for
  check_lexer_error();
  const Token& name = expect(Tok::kName, "for the loop variable after 'for'");
  const Symbol* s = scopes_.lookup(name.key());
  if (!s)
    report(name, "there is no variable named '" + name.text() + "': declare it with var first");
  else if (s->kind == Symbol::kConstant || s->size)
    report(name, "the loop variable must be a plain variable, and '" + name.text() + "' is not");
  // An unusable variable is still parsed, with 0 loaded in its place, so that errors later in the
  // loop are found.
  const bool usable = s && s->kind != Symbol::kConstant && !s->size;
  expect(Tok::kAssign, "after the loop variable (for i = 1 to 10)");
  expression_value();
  if (usable)
    store_to(s, name);
  else
    emitter_.emit(Op::kPop);
  expect(Tok::kTo, "between the first and the last value (for i = 1 to 10)");
  expression_value();
  // The last value is worked out once and kept in a hidden local.
  const std::uint32_t last = hidden_local();
  emitter_.emit(Op::kStoreLocal, static_cast<std::int32_t>(last));
  auto load_variable = [&] {
    if (!usable)
      emitter_.emit_constant(0);
    else if (s->kind == Symbol::kGlobal)
      emitter_.emit(Op::kLoadGlobal, static_cast<std::int32_t>(s->cell));
    else
      emitter_.emit(Op::kLoadLocal, static_cast<std::int32_t>(s->cell));
  };
  load_variable();
  emitter_.emit(Op::kLoadLocal, static_cast<std::int32_t>(last));
  // Entry test: the body runs only if variable <= last. Example: first 5 and last 3 give 5 <= 3
  // false, so the body never runs.
  emitter_.emit(Op::kLessEqual);
  const std::size_t exit = emitter_.emit(Op::kJumpIfZero);
  const std::size_t body = emitter_.here();
  loops_.emplace_back();
  block();
  emitter_.set_place(tokens_[pos_ - 1]);
  // step is where continue goes.
  const std::size_t step = emitter_.here();
  // Stop before stepping past `last`, so last = 2147483647 cannot wrap.
  load_variable();
  emitter_.emit(Op::kLoadLocal, static_cast<std::int32_t>(last));
  // The loop leaves when the variable is not less than last, before adding 1. Example: with last
  // 3, after the body with i = 3 the test 3 < 3 fails, and i stays 3.
  const std::size_t done = emitter_.emit(Op::kJumpNotLess);
  // A local is stepped with a single kIncLocal; a global is loaded, has 1 added and is stored
  // again.
  if (usable && s->kind == Symbol::kLocal) {
    emitter_.emit(Op::kIncLocal, static_cast<std::int32_t>(s->cell), 1);
  } else if (usable) {
    load_variable();
    emitter_.emit_constant(1);
    emitter_.emit(Op::kAdd);
    emitter_.emit(Op::kStoreGlobal, static_cast<std::int32_t>(s->cell));
  }
  // The jump goes back to the body, not to the entry test, because the step's own test has already
  // been made.
  emitter_.emit(Op::kJump, static_cast<std::int32_t>(body));
  Loop loop = std::move(loops_.back());
  loops_.pop_back();
  emitter_.patch_to_here(exit);
  emitter_.patch_to_here(done);
  for (std::size_t jump : loop.breaks) emitter_.patch_to_here(jump);
  for (std::size_t jump : loop.continues) emitter_.patch(jump, step);
}

// name = value;  name[index] = value;  name += value;  name(arguments);
void Parser::name_statement() {
  const Token& name = next();
  // A call used as a statement has its result popped.
  if (at(Tok::kLeftParen)) {
    call(name);
    emitter_.emit(Op::kPop);
    expect(Tok::kSemicolon, "at the end of the statement");
    return;
  }
  const Symbol* s = scopes_.lookup(name.key());
  // report_unknown distinguishes a function name used as a variable from a name that does not
  // exist at all.
  const auto report_unknown = [&] {
    if (s) return;
    if (scopes_.function_number(name.key()) || find_builtin(name.key()) != Builtin::kCount)
      report(name, "'" + name.text() + "' is a function: call it with " + name.text() + "(...)");
    else
      report(name, "there is no variable named '" + name.text() + "': declare it with var first");
  };
  if (accept(Tok::kLeftBracket)) {
    report_unknown();
    element_assignment(name, s);
    return;
  }
  check_lexer_error();
  const Token& op = peek();
  const std::optional<Op> assignment = assignment_arithmetic(op.kind);
  if (!assignment) {
    if (op.kind == Tok::kEqual) fail(op, "to give a variable a value write a single '=' (== compares)");
    if (!s && !scopes_.function_number(name.key()))
      fail(name, "'" + name.text() + "' is neither a word of the language nor a variable of "
                 "this robot");
    fail_after_previous("expected '=' or '(' after '" + name.text() + "'");
  }
  const Op arithmetic = *assignment;
  report_unknown();
  next();
  // A compound assignment loads the current value first. Example: "x += 2" emits load x, const 2,
  // add, store x.
  if (arithmetic != Op::kCount && s && s->kind != Symbol::kConstant && !s->size)
    emitter_.load(*s);
  expression_value();
  if (arithmetic != Op::kCount) emitter_.emit(arithmetic);
  if (s)
    store_to(s, name);
  else
    emitter_.emit(Op::kPop);
  expect(Tok::kSemicolon, "at the end of the statement");
}

void Parser::element_assignment(const Token& name, const Symbol* s) {
  if (s && !s->size) report(name, "'" + name.text() + "' is not an array, so it has no [index]");
  // Only a non-constant symbol with a size takes element code; anything else is parsed and its
  // values popped.
  const bool array = s && s->size && s->kind != Symbol::kConstant;
  const Token& index_token = peek();
  const Value index = expression_value();
  expect(Tok::kRightBracket, "after the index");
  if (array) check_constant_index(index, *s, index_token);
  check_lexer_error();
  const std::optional<Op> assignment = assignment_arithmetic(peek().kind);
  if (!assignment) fail_after_previous("expected '=' after '" + name.text() + "[...]'");
  const Op arithmetic = *assignment;
  next();
  // The index is evaluated once and kept in a hidden local, then loaded twice. One copy is used to
  // read the element; after the right side and the operator, the other copy is used by the element
  // store.
  if (arithmetic != Op::kCount && array) {
    // The index is worked out once: keep it in a hidden local.
    const std::int32_t keep = static_cast<std::int32_t>(hidden_local());
    emitter_.emit(Op::kStoreLocal, keep);
    emitter_.emit(Op::kLoadLocal, keep);
    emitter_.emit(Op::kLoadLocal, keep);
    emitter_.emit_element(*s, false);
    expression_value();
    emitter_.emit(arithmetic);
  } else {
    expression_value();
  }
  if (array) {
    emitter_.emit_element(*s, true);
  } else {
    // Both the index and the value are popped, keeping the stack balanced after the error.
    emitter_.emit(Op::kPop);
    emitter_.emit(Op::kPop);
  }
  expect(Tok::kSemicolon, "at the end of the statement");
}

void Parser::check_constant_index(const Value& index, const Symbol& s, const Token& at) {
  // A reference array's size is the caller's and is not known here, so its index cannot be
  // checked.
  if (s.reference) return;  // its size is the caller's
  // Example: with a[5], a constant index 5 is reported as outside a[0..4].
  if (index.constant && (index.value < 0 || static_cast<std::uint32_t>(index.value) >= s.size))
    report(at, "index " + std::to_string(index.value) + " is outside the array " + s.spelling +
                   "[0.." + std::to_string(s.size - 1) + "]");
}

}  // namespace gearfray::robots
