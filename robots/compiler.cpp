#include "robots/compiler.h"

#include <algorithm>
#include <deque>
#include <map>
#include <utility>

#include "robots/builtins.h"
#include "robots/includes.h"
#include "robots/lexer.h"
#include "robots/rac_format.h"
#include "robots/scopes.h"
#include "robots/sources.h"
#include "robots/token_stream.h"

namespace gearfray::robots {
namespace {

// The value an expression leaves: when `constant`, the last instruction
// emitted is the kConst that pushes `value`, so folding can take it back.
struct Value {
  bool constant = false;
  Cell value = 0;
};

struct Loop {
  std::vector<std::size_t> breaks;
  std::vector<std::size_t> continues;
};

bool is_jump(Op op) { return op == Op::kJump || op == Op::kJumpIfZero || op == Op::kJumpNotLess; }

class Compiler {
  // Counts how deeply blocks and expressions nest, so that no input can
  // make the compiler recurse without bound.
  class Nesting {
   public:
    Nesting(Compiler& compiler, const Token& at) : compiler_(compiler) {
      if (++compiler_.nesting_ > kMaxNesting) {
        --compiler_.nesting_;
        compiler_.fail(at, "this is nested too deeply (more than " +
                               std::to_string(kMaxNesting) + " levels)");
      }
    }
    ~Nesting() { --compiler_.nesting_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    Compiler& compiler_;
  };

 public:
  Compiler(std::string_view robot_name, const IncludeLoader& loader)
      : robot_name_(robot_name), loader_(loader) {}

  CompileResult run(std::string_view file_name, std::string_view text) {
    CompileResult result;
    try {
      compile(file_name, text);
    } catch (const TooManyErrors&) {
      stopped_early_ = true;
    }
    result.errors = sources_.take_errors();
    result.stopped_early = stopped_early_;
    if (result.errors.empty()) result.program = link();
    if (result.program) check_code_limits(result);
    return result;
  }

 private:
  // ------------------------------------------------------- loader limits
  // The compiled code must stay inside what the loader takes; the first
  // limit it passes is reported at the source line that passes it.
  void check_code_limits(CompileResult& result) {
    Program& program = *result.program;
    const std::optional<CodeLimitPassed> passed = code_limit_passed(program);
    if (!passed) return;
    std::string message;
    switch (passed->limit) {
      case CodeLimit::kInstructions:
        message = "this robot is too big: it makes more than " + std::to_string(kMaxInstructions) +
                  " instructions";
        break;
      case CodeLimit::kConstants:
        message = "this robot uses too many different numbers: a robot may use at most " +
                  std::to_string(kMaxConstants);
        break;
      case CodeLimit::kStack:
        message = "this needs more room for values than a robot has: split it into several "
                  "statements, or pass fewer arguments";
        break;
      case CodeLimit::kSourceLine:
        message = "this file has too many lines for a robot source";
        break;
    }
    std::uint32_t file = 0, line = 1;
    const auto after = std::upper_bound(
        program.lines.begin(), program.lines.end(), passed->instruction,
        [](std::uint32_t value, const LineEntry& entry) { return value < entry.instruction; });
    if (after != program.lines.begin()) {
      file = (after - 1)->file;
      line = (after - 1)->line;
    }
    result.program.reset();
    result.errors.push_back(
        Diagnostic{sources_.file(file).name, line, 1, message, sources_.line_text(file, line)});
  }

  // A missing piece is shown just after the token before it.
  [[noreturn]] void fail_after_previous(std::string message) {
    const Token& prev = tokens_[pos_ > 0 ? pos_ - 1 : 0];
    sources_.report_at(prev.file, prev.line, sources_.end_column_of(prev), std::move(message));
    throw SyntaxError{};
  }
  void report(const Token& at, std::string message) { sources_.report(at, std::move(message)); }
  [[noreturn]] void fail(const Token& at, std::string message) {
    sources_.fail(at, std::move(message));
  }

  // --------------------------------------------------------------- source
  void compile(std::string_view file_name, std::string_view text) {
    const std::uint32_t main_file = sources_.add_file(std::string(file_name), text);
    if (text.size() > kMaxSourceBytes) {
      sources_.report_at(main_file, 1, 1, "this file is too big: a robot source may hold at most " +
                                              std::to_string(kMaxSourceBytes / 1024) + " KB");
      return;
    }
    read_tokens(main_file, sources_, loader_, tokens_);
    scopes_.find_functions(tokens_);
    program();
    tokens_.release();
  }

  // --------------------------------------------------------------- tokens
  const Token& peek(std::size_t ahead = 0) const {
    const std::size_t at = std::min(pos_ + ahead, tokens_.size() - 1);
    return tokens_[at];
  }
  bool at(Tok kind) const { return peek().kind == kind; }
  const Token& next() {
    const Token& t = peek();
    if (pos_ < tokens_.size() - 1) ++pos_;
    return t;
  }
  bool accept(Tok kind) {
    if (!at(kind)) return false;
    next();
    return true;
  }
  // A lexer error stands for itself wherever it turns up.
  void check_lexer_error() {
    if (at(Tok::kError)) fail(peek(), peek().key());
  }
  const Token& expect(Tok kind, const std::string& what) {
    check_lexer_error();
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
      if (kind == Tok::kSemicolon || kind == Tok::kRightParen || kind == Tok::kRightBracket)
        fail_after_previous("missing " + describe(kind) + " " + what);
      fail(peek(), "expected " + describe(kind) + " " + what + ", but found " + found());
    }
    return next();
  }
  std::string found() const {
    const Token& t = peek();
    if (t.kind == Tok::kEnd) return "the end of the file";
    if (t.kind == Tok::kName) return "'" + t.text() + "'";
    return describe(t.kind) == "?" ? "'" + t.text() + "'" : describe(t.kind);
  }

  // ----------------------------------------------------------------- emit
  std::size_t here() const { return fn_->code.size(); }
  std::size_t emit(Op op, std::int32_t a = 0, std::int32_t b = 0) {
    const Token& t = tokens_[emit_token_];
    if (fn_->lines.empty() || fn_->lines.back().file != t.file ||
        fn_->lines.back().line != t.line) {
      if (!fn_->lines.empty() && fn_->lines.back().instruction == here())
        fn_->lines.back() = LineEntry{static_cast<std::uint32_t>(here()), t.file, t.line};
      else
        fn_->lines.push_back(LineEntry{static_cast<std::uint32_t>(here()), t.file, t.line});
    }
    fn_->code.push_back(Instruction{op, a, b});
    return fn_->code.size() - 1;
  }
  Value emit_constant(Cell value) {
    emit(Op::kConst, value);
    return Value{true, value};
  }
  // Takes back the code emitted since `mark`.
  void truncate(std::size_t mark) {
    fn_->code.resize(mark);
    while (!fn_->lines.empty() && fn_->lines.back().instruction >= mark) fn_->lines.pop_back();
  }
  void patch_to_here(std::size_t jump) { fn_->code[jump].a = static_cast<std::int32_t>(here()); }
  // Jumps to `target` when the value on the stack is 0; a comparison just
  // before it is fused with it.
  std::size_t emit_jump_if_false(std::size_t target = 0) {
    if (!fn_->code.empty() && fn_->code.back().op == Op::kLess && here() > statement_start_) {
      fn_->code.back() = Instruction{Op::kJumpNotLess, static_cast<std::int32_t>(target), 0};
      return here() - 1;
    }
    return emit(Op::kJumpIfZero, static_cast<std::int32_t>(target));
  }

  // -------------------------------------------------------------- program
  void program() {
    while (!at(Tok::kEnd)) {
      const std::size_t start = pos_;
      try {
        emit_token_ = pos_;
        check_lexer_error();
        if (at(Tok::kFunc)) {
          function_definition();
        } else if (at(Tok::kVar)) {
          fn_ = &scopes_.function(0);
          variable_declaration(true);
        } else if (at(Tok::kConst)) {
          fn_ = &scopes_.function(0);
          constant_declaration(true);
        } else if (at(Tok::kLeftBrace)) {
          fail(peek(), "this block belongs to no function: write func name() before it");
        } else {
          fail(peek(), "expected 'func', 'var' or 'const' at the top of the file, but found " +
                           found());
        }
      } catch (const SyntaxError&) {
        fn_ = &scopes_.function(0);
        skip_top_level();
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
    fn_ = &scopes_.function(0);
    if (main) {
      emit(Op::kCall, static_cast<std::int32_t>(*main));
      emit(Op::kPop);
    }
    emit(Op::kHalt);
  }

  void skip_top_level() {
    int depth = 0;
    while (!at(Tok::kEnd)) {
      const Tok kind = peek().kind;
      if (kind == Tok::kFunc) return;
      if (depth == 0 && (kind == Tok::kVar || kind == Tok::kConst)) return;
      next();
      if (kind == Tok::kLeftBrace) {
        ++depth;
      } else if (kind == Tok::kRightBrace) {
        if (depth > 0) --depth;
        if (depth == 0) return;
      } else if (kind == Tok::kSemicolon && depth == 0) {
        return;
      }
    }
  }

  void function_definition() {
    next();  // func
    check_lexer_error();
    const Token& name = expect(Tok::kName, "for the function's name after 'func'");
    const std::uint32_t index = scopes_.function_to_define(name);
    // A function that cannot be kept is still compiled, into a scrap
    // frame, so that the errors inside it are found.
    FunctionInfo scrap;
    fn_ = index ? &scopes_.function(index) : &scrap;
    fn_->defined = true;
    fn_->locals = 0;
    fn_->local_names.clear();
    fn_->file = name.file;
    fn_->line = name.line;
    scopes_.begin_function(*fn_);
    loops_.clear();
    std::uint32_t parameters = 0;
    expect(Tok::kLeftParen, "after the function's name");
    if (!at(Tok::kRightParen)) {
      do {
        check_lexer_error();
        const Token& parameter = expect(Tok::kName, "for a parameter name");
        if (accept(Tok::kLeftBracket)) {
          expect(Tok::kRightBracket, "after '[' of an array parameter (write name[])");
          scopes_.declare_local(parameter, 1, true);
          parameters += 2;
        } else {
          scopes_.declare_local(parameter, 0);
          ++parameters;
        }
      } while (accept(Tok::kComma));
    }
    expect(Tok::kRightParen, "after the parameters");
    fn_->parameters = parameters;
    block();
    emit_token_ = pos_ > 0 ? pos_ - 1 : 0;
    emit_constant(0);
    emit(Op::kReturn);
    trim(*fn_);
    fn_ = &scopes_.function(0);
  }

  // A finished function's lists keep no spare room: with many functions
  // that room would add up to more than their code. A long function keeps
  // its room, since copying it would raise the compiler's peak instead.
  static void trim(FunctionInfo& f) {
    constexpr std::size_t kLong = 1u << 16;
    if (f.code.size() <= kLong) f.code.shrink_to_fit();
    if (f.lines.size() <= kLong) f.lines.shrink_to_fit();
  }

  // -------------------------------------------------------------- declare
  std::uint32_t hidden_local() {
    if (fn_->locals >= kMaxLocalCells) fail(peek(), "this function has too many local variables");
    return fn_->locals++;
  }

  // The value of a constant expression, or an error.
  Cell constant_expression(const std::string& what) {
    const std::size_t mark = here();
    const Token& start = peek();
    const Value v = expression();
    truncate(mark);
    if (!v.constant) {
      report(start, what + " must be worked out from numbers and constants only");
      return 0;
    }
    return v.value;
  }

  void constant_declaration(bool top) {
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

  void variable_declaration(bool top) {
    next();  // var
    do {
      check_lexer_error();
      const Token& name = expect(Tok::kName, "for the variable's name after 'var'");
      std::uint32_t size = 0;
      if (accept(Tok::kLeftBracket)) {
        const Token& size_token = peek();
        const Cell n = constant_expression("the size of an array");
        expect(Tok::kRightBracket, "after the array's size");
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
        scopes_.declare_local(name, size);
      if (accept(Tok::kAssign)) {
        if (size) fail(tokens_[pos_ - 1], "an array cannot be given a value when it is declared");
        const Value v = expression();
        (void)v;
        store_to(scopes_.lookup(name.key()), name);
      } else if (!top && !size) {
        emit_constant(0);
        store_to(scopes_.lookup(name.key()), name);
      }
    } while (accept(Tok::kComma));
    expect(Tok::kSemicolon, "at the end of the variable declaration");
  }

  void store_to(const Symbol* s, const Token& name) {
    if (!s) return;  // already reported
    if (s->kind == Symbol::kConstant) {
      report(name, "'" + s->spelling + "' is a constant; its value cannot change");
      emit(Op::kPop);
    } else if (s->size) {
      report(name, "'" + s->spelling + "' is an array: give one element a value with " +
                       s->spelling + "[index] = ...");
      emit(Op::kPop);
    } else if (s->kind == Symbol::kGlobal) {
      emit(Op::kStoreGlobal, static_cast<std::int32_t>(s->cell));
    } else {
      // x = x + k becomes one instruction.
      auto& code = fn_->code;
      const std::size_t n = code.size();
      const std::int32_t slot = static_cast<std::int32_t>(s->cell);
      if (n >= 3 && n - 3 >= statement_start_ && code[n - 3].op == Op::kLoadLocal &&
          code[n - 3].a == slot && code[n - 2].op == Op::kConst &&
          (code[n - 1].op == Op::kAdd || code[n - 1].op == Op::kSub)) {
        const Cell k = code[n - 2].a;
        const Cell amount = code[n - 1].op == Op::kAdd ? k : wrap_neg(k);
        truncate(n - 3);
        emit(Op::kIncLocal, slot, amount);
      } else {
        emit(Op::kStoreLocal, slot);
      }
    }
  }

  // ----------------------------------------------------------- statements
  void block() {
    const Token& open = expect(Tok::kLeftBrace, "to begin the block");
    Nesting nest(*this, open);
    scopes_.open_scope();
    while (!at(Tok::kRightBrace)) {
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
        if (pos_ == start && !at(Tok::kRightBrace)) next();
      }
    }
    next();
    scopes_.close_scope();
  }

  void skip_statement() {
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

  void statement() {
    emit_token_ = pos_;
    statement_start_ = here();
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
          const std::size_t jump = emit(Op::kJump);
          (t.kind == Tok::kBreak ? loops_.back().breaks : loops_.back().continues).push_back(jump);
        }
        expect(Tok::kSemicolon, "after '" + t.text() + "'");
        return;
      }
      case Tok::kReturn:
        next();
        if (at(Tok::kSemicolon))
          emit_constant(0);
        else
          expression();
        emit(Op::kReturn);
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
        fail(t, "this 'else' has no 'if' just before it");
      default:
        fail(t, "a statement cannot begin with " + found());
    }
  }

  void condition() { expression(); }

  void if_statement() {
    next();  // if
    std::vector<std::size_t> to_end;
    for (;;) {
      condition();
      const std::size_t skip = emit_jump_if_false();
      block();
      if (!at(Tok::kElse)) {
        patch_to_here(skip);
        break;
      }
      emit_token_ = pos_;
      to_end.push_back(emit(Op::kJump));
      patch_to_here(skip);
      next();  // else
      if (!accept(Tok::kIf)) {
        block();
        break;
      }
      emit_token_ = pos_ - 1;
      statement_start_ = here();
    }
    for (std::size_t jump : to_end) patch_to_here(jump);
  }

  void while_statement() {
    next();  // while
    const std::size_t top = here();
    const std::size_t mark = here();
    const Value v = expression_value();
    std::optional<std::size_t> exit;
    if (v.constant && v.value != 0)
      truncate(mark);  // while true: no test
    else
      exit = emit_jump_if_false();
    loops_.emplace_back();
    block();
    emit_token_ = pos_ - 1;
    emit(Op::kJump, static_cast<std::int32_t>(top));
    Loop loop = std::move(loops_.back());
    loops_.pop_back();
    if (exit) patch_to_here(*exit);
    for (std::size_t jump : loop.breaks) patch_to_here(jump);
    for (std::size_t jump : loop.continues) fn_->code[jump].a = static_cast<std::int32_t>(top);
  }

  Value expression_value() { return expression(); }

  // for i = first to last { ... }: last is worked out once; the loop runs
  // with i = first, first + 1, ..., last, and not at all when first > last.
  void for_statement() {
    next();  // for
    check_lexer_error();
    const Token& name = expect(Tok::kName, "for the loop variable after 'for'");
    const Symbol* s = scopes_.lookup(name.key());
    if (!s)
      report(name, "there is no variable named '" + name.text() + "': declare it with var first");
    else if (s->kind == Symbol::kConstant || s->size)
      report(name, "the loop variable must be a plain variable, and '" + name.text() + "' is not");
    const bool usable = s && s->kind != Symbol::kConstant && !s->size;
    expect(Tok::kAssign, "after the loop variable (for i = 1 to 10)");
    expression_value();
    if (usable)
      store_to(s, name);
    else
      emit(Op::kPop);
    expect(Tok::kTo, "between the first and the last value (for i = 1 to 10)");
    expression_value();
    const std::uint32_t last = hidden_local();
    emit(Op::kStoreLocal, static_cast<std::int32_t>(last));
    auto load_variable = [&] {
      if (!usable)
        emit_constant(0);
      else if (s->kind == Symbol::kGlobal)
        emit(Op::kLoadGlobal, static_cast<std::int32_t>(s->cell));
      else
        emit(Op::kLoadLocal, static_cast<std::int32_t>(s->cell));
    };
    load_variable();
    emit(Op::kLoadLocal, static_cast<std::int32_t>(last));
    emit(Op::kLessEqual);
    const std::size_t exit = emit(Op::kJumpIfZero);
    const std::size_t body = here();
    loops_.emplace_back();
    block();
    emit_token_ = pos_ - 1;
    const std::size_t step = here();
    // Stop before stepping past `last`, so last = 2147483647 cannot wrap.
    load_variable();
    emit(Op::kLoadLocal, static_cast<std::int32_t>(last));
    const std::size_t done = emit(Op::kJumpNotLess);
    if (usable && s->kind == Symbol::kLocal) {
      emit(Op::kIncLocal, static_cast<std::int32_t>(s->cell), 1);
    } else if (usable) {
      load_variable();
      emit_constant(1);
      emit(Op::kAdd);
      emit(Op::kStoreGlobal, static_cast<std::int32_t>(s->cell));
    }
    emit(Op::kJump, static_cast<std::int32_t>(body));
    Loop loop = std::move(loops_.back());
    loops_.pop_back();
    patch_to_here(exit);
    patch_to_here(done);
    for (std::size_t jump : loop.breaks) patch_to_here(jump);
    for (std::size_t jump : loop.continues) fn_->code[jump].a = static_cast<std::int32_t>(step);
  }

  // name = value;  name[index] = value;  name += value;  name(arguments);
  void name_statement() {
    const Token& name = next();
    if (at(Tok::kLeftParen)) {
      call(name);
      emit(Op::kPop);
      expect(Tok::kSemicolon, "at the end of the statement");
      return;
    }
    const Symbol* s = scopes_.lookup(name.key());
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
    Op arithmetic = Op::kCount;
    switch (op.kind) {
      case Tok::kAssign: break;
      case Tok::kPlusAssign: arithmetic = Op::kAdd; break;
      case Tok::kMinusAssign: arithmetic = Op::kSub; break;
      case Tok::kStarAssign: arithmetic = Op::kMul; break;
      case Tok::kSlashAssign: arithmetic = Op::kDiv; break;
      case Tok::kPercentAssign: arithmetic = Op::kMod; break;
      case Tok::kEqual:
        fail(op, "to give a variable a value write a single '=' (== compares)");
      default:
        if (!s && !scopes_.function_number(name.key()))
          fail(name, "'" + name.text() + "' is neither a word of the language nor a variable of "
                     "this robot");
        fail_after_previous("expected '=' or '(' after '" + name.text() + "'");
    }
    report_unknown();
    next();
    if (arithmetic != Op::kCount && s && s->kind != Symbol::kConstant && !s->size)
      load(s);
    expression_value();
    if (arithmetic != Op::kCount) emit(arithmetic);
    if (s)
      store_to(s, name);
    else
      emit(Op::kPop);
    expect(Tok::kSemicolon, "at the end of the statement");
  }

  void element_assignment(const Token& name, const Symbol* s) {
    if (s && !s->size) report(name, "'" + name.text() + "' is not an array, so it has no [index]");
    const bool array = s && s->size && s->kind != Symbol::kConstant;
    const Token& index_token = peek();
    const Value index = expression_value();
    expect(Tok::kRightBracket, "after the index");
    if (array) check_constant_index(index, *s, index_token);
    check_lexer_error();
    const Token& op = peek();
    Op arithmetic = Op::kCount;
    switch (op.kind) {
      case Tok::kAssign: break;
      case Tok::kPlusAssign: arithmetic = Op::kAdd; break;
      case Tok::kMinusAssign: arithmetic = Op::kSub; break;
      case Tok::kStarAssign: arithmetic = Op::kMul; break;
      case Tok::kSlashAssign: arithmetic = Op::kDiv; break;
      case Tok::kPercentAssign: arithmetic = Op::kMod; break;
      default:
        fail_after_previous("expected '=' after '" + name.text() + "[...]'");
    }
    next();
    if (arithmetic != Op::kCount && array) {
      // The index is worked out once: keep it in a hidden local.
      const std::int32_t keep = static_cast<std::int32_t>(hidden_local());
      emit(Op::kStoreLocal, keep);
      emit(Op::kLoadLocal, keep);
      emit(Op::kLoadLocal, keep);
      emit_element(*s, false);
      expression_value();
      emit(arithmetic);
    } else {
      expression_value();
    }
    if (array) {
      emit_element(*s, true);
    } else {
      emit(Op::kPop);
      emit(Op::kPop);
    }
    expect(Tok::kSemicolon, "at the end of the statement");
  }

  // Loads or stores an element of the array `s`, its index (and the value
  // to store) on the stack.
  void emit_element(const Symbol& s, bool store) {
    if (s.reference) {
      emit(store ? Op::kStoreRefAt : Op::kLoadRefAt, static_cast<std::int32_t>(s.cell));
      return;
    }
    const bool global = s.kind == Symbol::kGlobal;
    const Op op = store ? (global ? Op::kStoreGlobalAt : Op::kStoreLocalAt)
                        : (global ? Op::kLoadGlobalAt : Op::kLoadLocalAt);
    emit(op, static_cast<std::int32_t>(s.cell), static_cast<std::int32_t>(s.size));
  }

  void check_constant_index(const Value& index, const Symbol& s, const Token& at) {
    if (s.reference) return;  // its size is the caller's
    if (index.constant && (index.value < 0 || static_cast<std::uint32_t>(index.value) >= s.size))
      report(at, "index " + std::to_string(index.value) + " is outside the array " + s.spelling +
                     "[0.." + std::to_string(s.size - 1) + "]");
  }

  void load(const Symbol* s) {
    if (s->kind == Symbol::kGlobal)
      emit(Op::kLoadGlobal, static_cast<std::int32_t>(s->cell));
    else
      emit(Op::kLoadLocal, static_cast<std::int32_t>(s->cell));
  }

  // ---------------------------------------------------------- expressions
  Value expression() {
    Nesting nest(*this, peek());
    return or_expression();
  }

  // Folds a constant: takes back the kConst instructions of the operands.
  Value fold(std::size_t operands, Cell value) {
    truncate(here() - operands);
    return emit_constant(value);
  }

  // a or b, a and b: the right side runs only when it decides the result;
  // the result is 1 or 0.
  Value or_expression() {
    Value left = and_expression();
    while (at(Tok::kOr)) {
      next();
      left = logical(left, true);
    }
    return left;
  }
  Value and_expression() {
    Value left = comparison();
    while (at(Tok::kAnd)) {
      next();
      left = logical(left, false);
    }
    return left;
  }
  // The right side of "or" is a whole "and" (which binds tighter), so
  // "a or b and c" is "a or (b and c)"; the right side of "and" is one
  // comparison.
  Value right_side(bool is_or) { return is_or ? and_expression() : comparison(); }
  Value logical(Value left, bool is_or) {
    if (left.constant) {
      truncate(here() - 1);
      const std::size_t mark = here();
      const bool decided = is_or ? left.value != 0 : left.value == 0;
      const Value right = right_side(is_or);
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
      right_side(is_or);
      emit(Op::kNot);
      emit(Op::kNot);
      patch_to_here(to_end);
    } else {
      right_side(is_or);
      emit(Op::kNot);
      emit(Op::kNot);
      const std::size_t to_end = emit(Op::kJump);
      patch_to_here(skip);
      emit_constant(0);
      patch_to_here(to_end);
    }
    return {};
  }

  static Op comparison_op(Tok kind) {
    switch (kind) {
      case Tok::kEqual: return Op::kEqual;
      case Tok::kNotEqual: return Op::kNotEqual;
      case Tok::kLess: return Op::kLess;
      case Tok::kLessEqual: return Op::kLessEqual;
      case Tok::kGreater: return Op::kGreater;
      case Tok::kGreaterEqual: return Op::kGreaterEqual;
      default: return Op::kCount;
    }
  }

  static Cell apply(Op op, Cell a, Cell b) {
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

  Value binary(Op op, Value left, Value right) {
    if (left.constant && right.constant) return fold(2, apply(op, left.value, right.value));
    emit(op);
    return {};
  }

  Value comparison() {
    if (at(Tok::kAssign)) fail(peek(), "expected a value here, but found '='");
    const Value left = bit_or();
    const Op op = comparison_op(peek().kind);
    if (op == Op::kCount) {
      if (at(Tok::kAssign))
        fail(peek(), "to compare two values write '==' (a single '=' gives a variable a value)");
      return left;
    }
    next();
    const Value right = bit_or();
    if (comparison_op(peek().kind) != Op::kCount)
      fail(peek(), "compare two values at a time: write a < b and b < c");
    return binary(op, left, right);
  }

  // The bit operators bind as in C among themselves (shifts, then &, ^
  // and |), all of them tighter than the comparisons.
  Value bit_or() {
    Value left = bit_xor();
    while (accept(Tok::kBitOr)) left = binary(Op::kBitOr, left, bit_xor());
    return left;
  }
  Value bit_xor() {
    Value left = bit_and();
    while (accept(Tok::kBitXor)) left = binary(Op::kBitXor, left, bit_and());
    return left;
  }
  Value bit_and() {
    Value left = shift();
    while (accept(Tok::kBitAnd)) left = binary(Op::kBitAnd, left, shift());
    return left;
  }
  Value shift() {
    Value left = sum();
    for (;;) {
      Op op;
      if (at(Tok::kShiftLeft))
        op = Op::kShiftLeft;
      else if (at(Tok::kShiftRight))
        op = Op::kShiftRight;
      else
        return left;
      next();
      left = binary(op, left, sum());
    }
  }

  Value sum() {
    Value left = term();
    for (;;) {
      Op op;
      if (at(Tok::kPlus))
        op = Op::kAdd;
      else if (at(Tok::kMinus))
        op = Op::kSub;
      else
        return left;
      next();
      left = binary(op, left, term());
    }
  }

  Value term() {
    Value left = unary();
    for (;;) {
      Op op;
      if (at(Tok::kStar))
        op = Op::kMul;
      else if (at(Tok::kSlash))
        op = Op::kDiv;
      else if (at(Tok::kPercent))
        op = Op::kMod;
      else
        return left;
      next();
      left = binary(op, left, unary());
    }
  }

  Value unary() {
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

  Value primary() {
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

  Value name_value(const Token& name) {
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
  void call(const Token& name) {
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
  void array_argument(const Token& callee, std::size_t position) {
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

  static std::string count_text(std::size_t n) {
    if (n == 0) return "no values";
    return std::to_string(n) + (n == 1 ? " value" : " values");
  }

  // ----------------------------------------------------------------- link
  Program link() {
    Program program;
    program.robot_name = robot_name_;
    program.global_cells = scopes_.global_cells();
    program.globals = scopes_.global_symbols();
    program.has_local_names = true;
    program.files = sources_.names();
    std::size_t instructions = 0;
    for (const FunctionInfo& f : scopes_.functions()) instructions += f.code.size();
    program.code.reserve(instructions);
    std::map<Cell, std::int32_t> constant_index;
    for (FunctionInfo& f : scopes_.functions()) {
      const std::uint32_t base = static_cast<std::uint32_t>(program.code.size());
      program.functions.push_back(Function{f.name, base, f.parameters, f.locals, 0, f.local_names});
      for (Instruction in : f.code) {
        if (is_jump(in.op)) in.a += static_cast<std::int32_t>(base);
        if (in.op == Op::kConst) {
          const auto [entry, added] = constant_index.emplace(
              in.a, static_cast<std::int32_t>(program.constants.size()));
          if (added) program.constants.push_back(in.a);
          in.a = entry->second;
        }
        program.code.push_back(in);
      }
      for (LineEntry entry : f.lines) {
        entry.instruction += base;
        program.lines.push_back(entry);
      }
      // Each function's code is in the program now: its own copy goes.
      std::vector<Instruction>().swap(f.code);
      std::vector<LineEntry>().swap(f.lines);
    }
    return program;
  }

  std::string robot_name_;
  const IncludeLoader& loader_;
  Sources sources_;
  Scopes scopes_{sources_};
  TokenStream tokens_;
  std::size_t pos_ = 0;
  std::size_t emit_token_ = 0;
  std::size_t statement_start_ = 0;
  int nesting_ = 0;
  bool stopped_early_ = false;
  std::vector<Loop> loops_;
  FunctionInfo* fn_ = nullptr;
};

}  // namespace

CompileResult compile_source(std::string_view robot_name, std::string_view file_name,
                             std::string_view text, const IncludeLoader& loader) {
  return Compiler(robot_name, loader).run(file_name, text);
}

}  // namespace gearfray::robots
