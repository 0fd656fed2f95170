// The tokens of a robot's source files in the order the compiler reads
// them, the tokens of each include file in place of its include line. Each
// file's tokens are kept once, as the lexer made them; the stream is a list
// of runs of them (a run ends at each include line), so expanding includes
// copies no token and the order costs nothing a token.
#ifndef GEARFRAY_LANG_TOKEN_STREAM_H
#define GEARFRAY_LANG_TOKEN_STREAM_H

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include "lang/lexer.h"

namespace gearfray::robots {

class TokenStream {
 public:
  // Keeps the tokens of one file; the reference stays valid (and so does
  // every token in it) until release().
  const std::vector<Token>& keep(std::vector<Token> tokens) {
    files_.push_back(std::move(tokens));
    return files_.back();
  }
  // Appends a token kept by keep().
  void append(const Token& kept) {
    if (runs_.empty() || !follows(runs_.back(), kept)) runs_.push_back(Run{size_, &kept, limit(kept)});
    ++size_;
  }

  const Token& operator[](std::size_t i) const {
    // The parser reads near where it read last: that run is tried first.
    if (i - seen_index_ >= seen_count_) see(i);
    return seen_first_[i - seen_index_];
  }
  std::size_t size() const { return size_; }

  // Frees every token, once the source is compiled.
  void release() {
    std::deque<std::vector<Token>>().swap(files_);
    std::vector<Run>().swap(runs_);
    size_ = 0;
    seen_count_ = 0;
  }

 private:
  // Tokens index, index + 1, ... of the stream are first[0], first[1], ...
  // up to the next run's index.
  struct Run {
    std::size_t index;
    const Token* first;
    const Token* limit;  // the end of the kept list `first` is in
  };
  // Whether `kept` is the token after the last of `run` in the same list.
  bool follows(const Run& run, const Token& kept) const {
    const Token* next = run.first + (size_ - run.index);
    return next != run.limit && next == &kept;
  }
  const Token* limit(const Token& kept) const {
    const std::less_equal<const Token*> not_after;
    for (const std::vector<Token>& tokens : files_) {
      if (not_after(tokens.data(), &kept) && std::less<const Token*>()(&kept, tokens.data() + tokens.size()))
        return tokens.data() + tokens.size();
    }
    return &kept + 1;
  }
  // Finds the run that holds token i and remembers it.
  void see(std::size_t i) const {
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), i,
                                        [](std::size_t n, const Run& r) { return n < r.index; });
    const Run& run = *(after - 1);
    seen_index_ = run.index;
    seen_count_ = (after == runs_.end() ? size_ : after->index) - run.index;
    seen_first_ = run.first;
  }

  std::deque<std::vector<Token>> files_;  // a deque: kept lists never move
  std::vector<Run> runs_;
  std::size_t size_ = 0;
  mutable std::size_t seen_index_ = 0;  // the run read last: its first index,
  mutable std::size_t seen_count_ = 0;  // its length when it was read
  mutable const Token* seen_first_ = nullptr;
};

}  // namespace gearfray::robots

#endif
