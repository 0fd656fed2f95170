// The names of a robot while it compiles: its functions (each found before
// any is compiled, so that a call may come before the definition), its
// constants and global variables, and the nested scopes of the function
// being compiled. Every clash of names is reported here.
#ifndef GEARFRAY_LANG_SCOPES_H
#define GEARFRAY_LANG_SCOPES_H

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "lang/lexer.h"
#include "machine/program.h"
#include "lang/sources.h"
#include "lang/token_stream.h"

namespace gearfray::robots {

struct Symbol {
  enum Kind { kConstant, kGlobal, kLocal } kind = kConstant;
  Cell value = 0;          // kConstant
  std::uint32_t cell = 0;  // kGlobal: global cell; kLocal: frame slot
  std::uint32_t size = 0;  // 0 for one variable, else the array length
  std::string spelling;
  std::uint32_t file = 0;
  std::uint32_t line = 0;
  // An array parameter: slot `cell` holds the reference to the caller's
  // array and slot `cell` + 1 its size; `size` is 1 to mark it an array.
  bool reference = false;
};

// "constant", "array" or "variable", for messages.
std::string kind_name(const Symbol& s);

struct FunctionInfo {
  std::string name;
  std::uint32_t parameters = 0;  // cells: an array parameter takes two
  std::uint32_t locals = 0;
  bool defined = false;
  std::uint32_t file = 0;
  std::uint32_t line = 0;
  std::vector<Instruction> code;  // jump targets relative to the function
  std::vector<LineEntry> lines;   // instruction numbers relative too
  // One entry a parameter: true for an array parameter (name[]).
  std::vector<bool> array_parameters;
  std::vector<LocalSymbol> local_names;
};

class Scopes {
 public:
  explicit Scopes(Sources& sources) : sources_(sources) {}

  // --- functions. Function 0 is the start code, which calls main.
  // Every function defined at the top level of `tokens`.
  void find_functions(const TokenStream& tokens);
  std::vector<FunctionInfo>& functions() { return functions_; }
  FunctionInfo& function(std::uint32_t number) { return functions_[number]; }
  std::optional<std::uint32_t> function_number(const std::string& key) const;
  // Reports why the function `name` cannot be defined (its name is taken,
  // or there are too many), and gives its number, or 0 when it cannot.
  std::uint32_t function_to_define(const Token& name) const;

  // --- the top level
  void declare_global(const Token& name, std::uint32_t size);
  void declare_global_constant(const Token& name, Cell value);
  std::uint32_t global_cells() const { return global_cells_; }
  const std::vector<GlobalSymbol>& global_symbols() const { return global_symbols_; }

  // --- inside a function
  // Starts the scopes of a function, whose parameters come first.
  void begin_function() { scopes_.assign(1, {}); }
  void open_scope() { scopes_.emplace_back(); }
  void close_scope() { scopes_.pop_back(); }
  // A local variable (size 0), array (size > 0) or array parameter
  // (`reference`) of `fn`, the function begun last.
  void declare_local(FunctionInfo& fn, const Token& name, std::uint32_t size,
                     bool reference = false);
  void declare_local_constant(const Token& name, Cell value);

  // The innermost symbol named `key`: locals, then the top level, then
  // true and false; nullptr when there is none.
  const Symbol* lookup(const std::string& key) const;

 private:
  // Names at the top level: constants and globals, then functions (a
  // built-in's name is free: the robot's own hides it). Returns an error
  // text when `key` is taken.
  std::string name_taken_at_top(const std::string& key) const;

  Sources& sources_;
  std::vector<FunctionInfo> functions_;
  std::unordered_map<std::string, std::uint32_t> function_index_;
  std::unordered_map<std::string, Symbol> globals_;
  std::vector<GlobalSymbol> global_symbols_;
  std::uint32_t global_cells_ = 0;
  std::vector<std::unordered_map<std::string, Symbol>> scopes_;
};

}  // namespace gearfray::robots

#endif
