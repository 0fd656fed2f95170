// The robot language's parser: reads the token stream of a robot's source
// (includes already in place) and compiles each function into the code of
// its entry in Scopes, reporting every error to Sources. It goes on after
// an error at the next statement or declaration, so that one compile
// finds several errors. Binary operators are read by precedence climbing
// over one table of operators (expressions.cpp).
#ifndef GEARFRAY_LANG_PARSER_H
#define GEARFRAY_LANG_PARSER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lang/emitter.h"
#include "lang/lexer.h"
#include "lang/scopes.h"
#include "lang/sources.h"
#include "lang/token_stream.h"

namespace gearfray::robots {

class Parser {
 public:
  Parser(Sources& sources, Scopes& scopes, const TokenStream& tokens)
      : sources_(sources), scopes_(scopes), tokens_(tokens) {
    emitter_.set_place(tokens_[0]);
  }
  // The whole robot: its declarations and functions, then the start code
  // (function 0), which calls main.
  void program();

 private:
  // Counts how deeply blocks and expressions nest, so that no input can
  // make the compiler recurse without bound.
  class Nesting {
   public:
    Nesting(Parser& parser, const Token& at) : parser_(parser) {
      if (++parser_.nesting_ > kMaxNesting) {
        --parser_.nesting_;
        parser_.fail(at, "this is nested too deeply (more than " + std::to_string(kMaxNesting) +
                             " levels)");
      }
    }
    ~Nesting() { --parser_.nesting_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    Parser& parser_;
  };

  struct Loop {
    std::vector<std::size_t> breaks;
    std::vector<std::size_t> continues;
  };

  // --- errors
  void report(const Token& at, std::string message);
  [[noreturn]] void fail(const Token& at, std::string message);
  // A missing piece is shown just after the token before it.
  [[noreturn]] void fail_after_previous(std::string message);

  // --- tokens
  const Token& peek(std::size_t ahead = 0) const;
  bool at(Tok kind) const { return peek().kind == kind; }
  const Token& next();
  bool accept(Tok kind);
  void check_lexer_error();
  const Token& expect(Tok kind, const std::string& what);
  std::string found() const;

  // Checks that `s` can be given a value and stores the value on the stack in it.
  void store_to(const Symbol* s, const Token& name);

  // --- declarations
  void skip_top_level();
  void function_definition();
  std::uint32_t hidden_local();
  Cell constant_expression(const std::string& what);
  void constant_declaration(bool top);
  void variable_declaration(bool top);

  // --- statements
  void block();
  void skip_statement();
  void statement();
  void condition();
  void if_statement();
  void while_statement();
  Value expression_value();
  void for_statement();
  void name_statement();
  void element_assignment(const Token& name, const Symbol* s);
  void check_constant_index(const Value& index, const Symbol& s, const Token& at);

  // --- expressions (expressions.cpp)
  Value expression();
  // The operators of `min_level` and tighter, and their operands.
  Value binary_expression(int min_level);
  Value logical(Value left, bool is_or, int right_level);
  Value unary();
  Value primary();
  Value name_value(const Token& name);
  void call(const Token& name);
  void array_argument(const Token& callee, std::size_t position);
  static std::string count_text(std::size_t n);

  Sources& sources_;
  Scopes& scopes_;
  const TokenStream& tokens_;
  std::size_t pos_ = 0;
  int nesting_ = 0;
  std::vector<Loop> loops_;
  Emitter emitter_;
};

}  // namespace gearfray::robots

#endif
