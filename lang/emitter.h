// The code of one function as the parser emits it, and the linking of
// every function's code into one Program. The emitter keeps each
// instruction's source line, folds constant operands (the last
// instructions emitted are the kConst of each), and makes the few fused
// instructions the machine has (x = x + k as one kIncLocal, a < b followed
// by a test as one kJumpNotLess) where nothing jumps between the parts.
#ifndef GEARFRAY_LANG_EMITTER_H
#define GEARFRAY_LANG_EMITTER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "lang/compiler.h"
#include "lang/lexer.h"
#include "machine/opcodes.h"
#include "machine/program.h"
#include "lang/scopes.h"
#include "lang/sources.h"

namespace gearfray::robots {

// The value an expression leaves: when `constant`, the last instruction
// emitted is the kConst that pushes `value`, so folding can take it back.
struct Value {
  bool constant = false;
  Cell value = 0;
};

class Emitter {
 public:
  // The function whose code is emitted from now on.
  void set_function(FunctionInfo& fn) { fn_ = &fn; }
  FunctionInfo& function() { return *fn_; }
  // Instructions emitted from now on come from the line of `token`.
  void set_place(const Token& token) {
    place_file_ = token.file;
    place_line_ = token.line;
  }
  // A statement begins here: no fusing reaches back before it.
  void start_statement() { statement_start_ = here(); }

  std::size_t here() const { return fn_->code.size(); }
  // Appends an instruction and gives its number.
  std::size_t emit(Op op, std::int32_t a = 0, std::int32_t b = 0);
  Value emit_constant(Cell value);
  // Takes back the code emitted since `mark`.
  void truncate(std::size_t mark);
  // Points the jump `jump` at `target`, or at the next instruction.
  void patch(std::size_t jump, std::size_t target) {
    fn_->code[jump].a = static_cast<std::int32_t>(target);
  }
  void patch_to_here(std::size_t jump) { patch(jump, here()); }
  // Jumps to `target` when the value on the stack is 0; a comparison just
  // before it is fused with it.
  std::size_t emit_jump_if_false(std::size_t target = 0);

  // Folds a constant: takes back the kConst instructions of the operands.
  Value fold(std::size_t operands, Cell value);
  // The binary instruction `op` on two operands, folded when both are constant.
  Value binary(Op op, Value left, Value right);

  // Loads the variable `s`; stores into the plain local variable in `slot`.
  void load(const Symbol& s);
  void store_local(std::uint32_t slot);
  // Loads or stores an element of the array `s`, its index (and the value
  // to store) on the stack.
  void emit_element(const Symbol& s, bool store);

  // A finished function's lists keep no spare room.
  static void trim(FunctionInfo& f);

 private:
  FunctionInfo* fn_ = nullptr;
  std::uint32_t place_file_ = 0;
  std::uint32_t place_line_ = 1;
  std::size_t statement_start_ = 0;
};

// Every function's code one after the other, each jump made absolute and
// each kConst pointing into the program's list of numbers; the functions'
// own copies of their code are freed.
Program link(const std::string& robot_name, Scopes& scopes, const Sources& sources);

// The compiled code must stay inside what the loader takes; the first
// limit it passes is reported at the source line that passes it, and the
// program is dropped.
void check_code_limits(CompileResult& result, const Sources& sources);

}  // namespace gearfray::robots

#endif
