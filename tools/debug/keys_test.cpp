// Keys from the bytes a terminal sends: an escape sequence is one key, and
// only an Escape that nothing follows is the Escape key.
#include "tools/debug/keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace gearfray::debug {
namespace {

// Every key read from `bytes` until the end of input.
std::vector<int> keys_of(const std::string& bytes) {
  std::deque<unsigned char> left(bytes.begin(), bytes.end());
  const ByteSource source = [&](int) {
    if (left.empty()) return -1;
    const int byte = left.front();
    left.pop_front();
    return byte;
  };
  std::vector<int> keys;
  for (int key = read_key(source); key != kKeyEnd; key = read_key(source)) keys.push_back(key);
  return keys;
}

TEST(Keys, EscapeSequencesAreOneKeyEach) {
  const struct {
    const char* bytes;
    std::vector<int> keys;
  } cases[] = {
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {kKeyUp, kKeyDown, kKeyRight, kKeyLeft}},
      {"\x1bOA\x1bOB", {kKeyUp, kKeyDown}},  // application cursor mode
      {"\x1b[5~\x1b[6~", {kKeyPageUp, kKeyPageDown}},
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~", {kKeyHome, kKeyLast, kKeyHome, kKeyLast}},
      {"\x1b[1;5A", {kKeyUp}},               // with a modifier
      {"\x1b[15~s", {kKeyUnknown, 's'}},     // F5: neither a quit nor a step
      {"\x1bx", {kKeyUnknown}},              // Alt-x
      {"s \x1b[Aq", {'s', ' ', kKeyUp, 'q'}},
      {"\x1b", {kKeyEscape}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys_of(c.bytes), c.keys) << ::testing::PrintToString(c.bytes);
}

TEST(Keys, AnEscapeThatNothingFollowsInTimeIsTheEscapeKey) {
  // The rest of a sequence is waited for only a short while.
  std::vector<int> waits;
  int calls = 0;
  const ByteSource source = [&](int milliseconds) {
    waits.push_back(milliseconds);
    return calls++ == 0 ? kKeyEscape : -1;  // then nothing comes in time
  };
  EXPECT_EQ(read_key(source), kKeyEscape);
  EXPECT_EQ(waits, (std::vector<int>{-1, kEscapeSequenceMs}));
}

}  // namespace
}  // namespace gearfray::debug
