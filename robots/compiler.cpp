/*
 * Turns one robot source into a linked Program. Compiler::run reads tokens, following includes
 * through the loader, and lets Scopes find every function before the Parser emits each function's
 * code. Linking runs only when no error was reported: function code is joined end to end, jump
 * targets are rebased and constants are pooled. The linked program is then checked against the
 * loader's limits, and a passed limit becomes one diagnostic at the source line of its
 * instruction. A TooManyErrors exception ends compilation early and is recorded as stopped_early.
 */
#include "robots/compiler.h"

#include <algorithm>
#include <map>
#include <utility>

#include "robots/builtins.h"
#include "robots/includes.h"
#include "robots/parser.h"
#include "robots/rac_format.h"
#include "robots/scopes.h"
#include "robots/sources.h"
#include "robots/token_stream.h"

namespace gearfray::robots {
namespace {

// These are the operations whose operand is an instruction index within their function, which link
// rebases.
bool is_jump(Op op) { return op == Op::kJump || op == Op::kJumpIfZero || op == Op::kJumpNotLess; }

class Compiler {
 public:
  Compiler(std::string_view robot_name, const IncludeLoader& loader)
      : robot_name_(robot_name), loader_(loader) {}

  CompileResult run(std::string_view file_name, std::string_view text) {
    CompileResult result;
    // Catching here keeps the errors already collected, so they are still returned.
    try {
      compile(file_name, text);
    } catch (const TooManyErrors&) {
      stopped_early_ = true;
    }
    result.errors = sources_.take_errors();
    result.stopped_early = stopped_early_;
    if (result.errors.empty()) result.program = link();
    // The limits are only checked on a linked program, since they measure the final code,
    // constants and line table.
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
    // Dropping the program makes the limit an error like any other: no robot is returned.
    result.program.reset();
    result.errors.push_back(
        Diagnostic{sources_.file(file).name, line, 1, message, sources_.line_text(file, line)});
  }

  // --------------------------------------------------------------- source
  void compile(std::string_view file_name, std::string_view text) {
    const std::uint32_t main_file = sources_.add_file(std::string(file_name), text);
    // The file is added before the size check so that the report can name it.
    if (text.size() > kMaxSourceBytes) {
      sources_.report_at(main_file, 1, 1, "this file is too big: a robot source may hold at most " +
                                              std::to_string(kMaxSourceBytes / 1024) + " KB");
      return;
    }
    read_tokens(main_file, sources_, loader_, tokens_);
    // Functions are found before parsing, so that a call can name a function defined further down.
    scopes_.find_functions(tokens_);
    Parser(sources_, scopes_, tokens_).program();
    tokens_.release();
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
    // Maps each distinct value to its slot. The kConst operand becomes that slot's index, so a 5
    // used in several functions takes one entry in program.constants.
    std::map<Cell, std::int32_t> constant_index;
    for (FunctionInfo& f : scopes_.functions()) {
      const std::uint32_t base = static_cast<std::uint32_t>(program.code.size());
      program.functions.push_back(Function{f.name, base, f.parameters, f.locals, 0, f.local_names});
      for (Instruction in : f.code) {
        // For example, a function placed at instruction 40 that jumps to its own instruction 3 now
        // jumps to 43.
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
        // Line entries move by the same base so that they keep pointing at their instructions.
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
  // Held by reference: the loader must outlive the Compiler, as it does within compile_source's
  // single call.
  const IncludeLoader& loader_;
  Sources sources_;
  // Declared after sources_, so sources_ is constructed before Scopes receives it.
  Scopes scopes_{sources_};
  TokenStream tokens_;
  bool stopped_early_ = false;
};

}  // namespace

CompileResult compile_source(std::string_view robot_name, std::string_view file_name,
                             std::string_view text, const IncludeLoader& loader) {
  return Compiler(robot_name, loader).run(file_name, text);
}

}  // namespace gearfray::robots
