/*
 * Keeps a robot's compile-time names. find_functions runs first over the whole token stream and
 * numbers every function, with 0 kept for the start code, so a call can be resolved before its
 * definition is compiled. Globals and constants share one top-level map that is checked against
 * function names. Locals live in a stack of maps managed by begin_function, open_scope and
 * close_scope, and lookup walks that stack from the inside out before trying the top level. The
 * declare methods report any clash or limit through Sources and leave the refused name undeclared.
 */
#include "lang/scopes.h"

#include <utility>

#include "lang/compiler.h"
#include "machine/rac_format.h"

namespace gearfray::robots {
namespace {

// The built-in true and false. lookup reaches them only after every scope and the globals, so a
// robot's own name true or false hides them.
const Symbol kTrue{Symbol::kConstant, 1, 0, 0, "true", 0, 0};
const Symbol kFalse{Symbol::kConstant, 0, 0, 0, "false", 0, 0};

}  // namespace

// Array parameters carry size 1, so they are named arrays too.
std::string kind_name(const Symbol& s) {
  if (s.kind == Symbol::kConstant) return "constant";
  return s.size ? "array" : "variable";
}

void Scopes::find_functions(const TokenStream& tokens) {
  // Function 0 is the start code. It is marked defined and never entered in function_index_, so no
  // robot function can take its number or be found by its name.
  functions_.push_back(FunctionInfo{"(start)", 0, 0, true, 0, 1, {}, {}, {}, {}});
  int depth = 0;
  // The i + 2 bound keeps the three-token header test (func, name, left paren) inside the stream.
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
    const Tok kind = tokens[i].kind;
    if (kind == Tok::kLeftBrace) ++depth;
    if (kind == Tok::kRightBrace && depth > 0) --depth;
    if (kind != Tok::kFunc || tokens[i + 1].kind != Tok::kName ||
        tokens[i + 2].kind != Tok::kLeftParen)
      continue;
    depth = 0;  // a function header ends any block left open before it
    std::uint32_t parameters = 0;
    std::vector<bool> arrays;
    std::size_t j = i + 3;
    // Parameters run to the closing paren, or to a brace or the end when the header is broken.
    // Each name is one parameter, and a name followed by [ is an array that takes two cells: for
    // func f(a, b[]), arrays is {false, true} and parameters is 3.
    while (j < tokens.size() && tokens[j].kind != Tok::kRightParen &&
           tokens[j].kind != Tok::kLeftBrace && tokens[j].kind != Tok::kEnd) {
      if (tokens[j].kind == Tok::kName) {
        arrays.push_back(j + 1 < tokens.size() && tokens[j + 1].kind == Tok::kLeftBracket);
        parameters += arrays.back() ? 2 : 1;
      }
      ++j;
    }
    const std::string& key = tokens[i + 1].key();
    // A repeated name keeps the number of its first header, and a header past kMaxFunctions gets
    // no number. Neither case is reported here; the limit case is reported by function_to_define.
    if (function_index_.count(key) || functions_.size() >= kMaxFunctions) continue;
    function_index_[key] = static_cast<std::uint32_t>(functions_.size());
    functions_.push_back(FunctionInfo{tokens[i + 1].text(), parameters, parameters, false,
                                      tokens[i + 1].file, tokens[i + 1].line, {}, {},
                                      std::move(arrays), {}});
  }
}

std::optional<std::uint32_t> Scopes::function_number(const std::string& key) const {
  const auto f = function_index_.find(key);
  if (f == function_index_.end()) return std::nullopt;
  return f->second;
}

// Only reports and never marks the function defined. A clash with a global or constant is checked
// before functions. 0 can serve as the failure value because function 0 is never in
// function_index_.
std::uint32_t Scopes::function_to_define(const Token& name) const {
  const std::string key = name.key();
  if (const auto g = globals_.find(key); g != globals_.end()) {
    sources_.report(name, "there is already a " + kind_name(g->second) + " named '" +
                              g->second.spelling + "' (" +
                              sources_.place_name(g->second.file, g->second.line) + ")");
  } else if (const auto f = function_index_.find(key); f != function_index_.end()) {
    const FunctionInfo& info = functions_[f->second];
    if (!info.defined) return f->second;
    sources_.report(name, "there is already a function named '" + info.name + "' (" +
                              sources_.place_name(info.file, info.line) + ")");
  } else if (functions_.size() >= kMaxFunctions) {
    sources_.report(name, "too many functions: a robot may have at most " +
                              std::to_string(kMaxFunctions - 1));
  }
  return 0;
}

// Globals and constants are checked before functions; an empty text means the name is free.
std::string Scopes::name_taken_at_top(const std::string& key) const {
  if (const auto g = globals_.find(key); g != globals_.end())
    return "there is already a " + kind_name(g->second) + " named '" + g->second.spelling +
           "' (" + sources_.place_name(g->second.file, g->second.line) + ")";
  if (const auto f = function_index_.find(key); f != function_index_.end()) {
    const FunctionInfo& info = functions_[f->second];
    return "there is already a function named '" + info.name + "' (" +
           sources_.place_name(info.file, info.line) + ")";
  }
  return {};
}

void Scopes::declare_global(const Token& name, std::uint32_t size) {
  if (const std::string taken = name_taken_at_top(name.key()); !taken.empty()) {
    sources_.report(name, taken);
    return;
  }
  // Size 0 is one variable in one cell, and an array takes its length. With 10 cells in use, an
  // array of 5 gets cells 10 to 14 and the next global starts at 15.
  const std::uint32_t cells = size ? size : 1;
  // The limit is checked before anything is recorded, so a refused global takes no cells and gets
  // no symbol.
  if (global_cells_ + cells > kMaxGlobalCells) {
    sources_.report(name, "too many global variables: a robot may have at most " +
                              std::to_string(kMaxGlobalCells) + " global cells");
    return;
  }
  globals_.emplace(name.key(), Symbol{Symbol::kGlobal, 0, global_cells_, size, name.text(),
                                      name.file, name.line});
  // The Symbol keeps size (0 for a variable), while the GlobalSymbol keeps the cell count.
  global_symbols_.push_back(GlobalSymbol{name.text(), global_cells_, cells});
  global_cells_ += cells;
}

void Scopes::declare_global_constant(const Token& name, Cell value) {
  // A constant takes no global cell; only its value is stored.
  if (const std::string taken = name_taken_at_top(name.key()); !taken.empty())
    sources_.report(name, taken);
  else
    globals_.emplace(name.key(),
                     Symbol{Symbol::kConstant, value, 0, 0, name.text(), name.file, name.line});
}

void Scopes::declare_local(FunctionInfo& fn, const Token& name, std::uint32_t size,
                           bool reference) {
  auto& scope = scopes_.back();
  // Only the innermost scope is checked, so a local may hide a name from an outer scope or from
  // the top level.
  if (const auto old = scope.find(name.key()); old != scope.end()) {
    sources_.report(name, "there is already a " + kind_name(old->second) + " named '" +
                              old->second.spelling + "' here (" +
                              sources_.place_name(old->second.file, old->second.line) + ")");
    return;
  }
  // An array parameter takes two slots (the reference and the size), a variable takes one, and an
  // array takes its length.
  const std::uint32_t cells = reference ? 2 : size ? size : 1;
  if (fn.locals + cells > kMaxLocalCells) {
    sources_.report(name, "too many local variables: a function may have at most " +
                              std::to_string(kMaxLocalCells) + " local cells");
    return;
  }
  // The symbol gets the next free slot, fn.locals, which then grows by the cells it takes.
  Symbol s{Symbol::kLocal, 0, fn.locals, size, name.text(), name.file, name.line, reference};
  fn.local_names.push_back(LocalSymbol{
      name.text(), fn.locals, reference ? 2 : cells,
      reference ? LocalSymbol::kArrayParameter : size ? LocalSymbol::kArray : LocalSymbol::kVariable});
  fn.locals += cells;
  scope.emplace(name.key(), s);
}

void Scopes::declare_local_constant(const Token& name, Cell value) {
  // As with locals, only the innermost scope is checked.
  if (scopes_.back().count(name.key())) {
    sources_.report(name, "there is already something named '" + name.text() + "' here");
    return;
  }
  scopes_.back().emplace(name.key(),
                         Symbol{Symbol::kConstant, value, 0, 0, name.text(), name.file, name.line});
}

const Symbol* Scopes::lookup(const std::string& key) const {
  // Searches from the innermost scope outward, then the top level. The pointer refers into a scope
  // map, so it dangles once close_scope or begin_function drops that scope.
  for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope) {
    if (const auto s = scope->find(key); s != scope->end()) return &s->second;
  }
  if (const auto g = globals_.find(key); g != globals_.end()) return &g->second;
  if (key == "true") return &kTrue;
  if (key == "false") return &kFalse;
  return nullptr;
}

}  // namespace gearfray::robots
