// The tokens of a robot's source files in the order the compiler reads
// them, the tokens of each include file in place of its include line. Each
// file's tokens are kept once, as the lexer made them; the stream is a list
// of pointers into them, so expanding includes copies no token.
#ifndef GEARFRAY_ROBOTS_TOKEN_STREAM_H
#define GEARFRAY_ROBOTS_TOKEN_STREAM_H

#include <cstddef>
#include <deque>
#include <vector>

#include "robots/lexer.h"

namespace gearfray::robots {

class TokenStream {
 public:
  // Keeps the tokens of one file; the reference stays valid (and so does
  // every token in it) until release().
  const std::vector<Token>& keep(std::vector<Token> tokens) {
    files_.push_back(std::move(tokens));
    order_.reserve(order_.size() + files_.back().size());
    return files_.back();
  }
  // Appends a token kept by keep().
  void append(const Token& kept) { order_.push_back(&kept); }

  const Token& operator[](std::size_t i) const { return *order_[i]; }
  std::size_t size() const { return order_.size(); }

  // Frees every token, once the source is compiled.
  void release() {
    std::deque<std::vector<Token>>().swap(files_);
    std::vector<const Token*>().swap(order_);
  }

 private:
  std::deque<std::vector<Token>> files_;  // a deque: kept lists never move
  std::vector<const Token*> order_;
};

}  // namespace gearfray::robots

#endif
