// Keys from the bytes a terminal sends: an escape sequence, a UTF-8
// character and a key with Alt are one key each, and only an Escape that
// nothing follows is the Escape key.
#include "terminal/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gearfray::terminal {
namespace {

// Every key read from `bytes` until the end of input, with what was put
// back read again first.
std::vector<int> keys_of(const std::string& bytes) {
  std::size_t at = 0;
  const ByteSource source = [&](int) { return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : -1; };
  const PutBack put_back = [&](int) { --at; };
  std::vector<int> keys;
  for (int key = read_key(source, put_back); key != kKeyEnd; key = read_key(source, put_back)) keys.push_back(key);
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
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH\x1bOF", {kKeyHome, kKeyLast, kKeyHome, kKeyLast, kKeyHome, kKeyLast}},
      {"\x1b[2~\x1b[3~", {kKeyInsert, kKeyDelete}},
      {"\x1b[1;5A", {kKeyUp}},  // with a modifier
      {"\x1bOP\x1bOS\x1b[15~\x1b[24~", {kKeyF1, kKeyF1 + 3, kKeyF1 + 4, kKeyF1 + 11}},
      {"\x1b[1;2P\x1b[[A\x1b[[E", {kKeyF1, kKeyF1, kKeyF1 + 4}},  // Shift-F1; the Linux console's F1, F5
      {"\x1b[99~s\x1b[?1;2cq", {kKeyUnknown, 's', kKeyUnknown, 'q'}},
      {"s \x1b[Aq", {'s', ' ', kKeyUp, 'q'}},
      {"\x1b", {kKeyEscape}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys_of(c.bytes), c.keys) << ::testing::PrintToString(c.bytes);
}

TEST(Keys, ACharacterInUtf8IsOneKey) {
  const struct {
    const char* bytes;
    std::vector<int> keys;
  } cases[] = {
      {"\xc3\xa9q", {0xe9, 'q'}},
      {"\xe2\x82\xac", {0x20ac}},
      {"\xf0\x9f\x98\x80", {0x1f600}},
      {"\xc3q", {kKeyUnknown, 'q'}},                 // cut short: the next key is its own
      {"\xe2\x82\x1b[A", {kKeyUnknown, kKeyUp}},
      {"\xa9\xff\xc0\x80", {kKeyUnknown, kKeyUnknown, kKeyUnknown, kKeyUnknown}},  // no character starts so
      {"\xe0\x80\x80\xed\xa0\x80", {kKeyUnknown, kKeyUnknown}},  // too long a form; a surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(keys_of(c.bytes), c.keys) << ::testing::PrintToString(c.bytes);
}

TEST(Keys, EscapeAndAKeyIsThatKeyWithAlt) {
  const struct {
    const char* bytes;
    std::vector<int> keys;
  } cases[] = {
      {"\x1bx", {kKeyAlt + 'x'}},
      {"\x1b\xc3\xa9", {kKeyAlt + 0xe9}},
      {"\x1b\x1b[A", {kKeyAlt + kKeyUp}},
      {"\x1b\x1b", {kKeyAlt + kKeyEscape}},
      {"\x1b\x1bx", {kKeyAlt + kKeyEscape, 'x'}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys_of(c.bytes), c.keys) << ::testing::PrintToString(c.bytes);
  EXPECT_EQ(without_alt(kKeyAlt + kKeyUp), kKeyUp);
  EXPECT_FALSE(with_alt(kKeyUnknown));
}

TEST(Keys, AnEscapeThatNothingFollowsInTimeIsTheEscapeKey) {
  // The rest of a sequence is waited for only a short while.
  std::vector<int> waits;
  int calls = 0;
  const ByteSource source = [&](int milliseconds) {
    waits.push_back(milliseconds);
    return calls++ == 0 ? kKeyEscape : -1;  // then nothing comes in time
  };
  EXPECT_EQ(read_key(source, [](int) {}), kKeyEscape);
  EXPECT_EQ(waits, (std::vector<int>{-1, kEscapeSequenceMs}));
}

// What is no byte (a resize) is a key when it comes first, and cuts short
// a sequence it comes into.
TEST(Keys, AResizeIsHandedOn) {
  std::vector<int> bytes = {kKeyResize, kKeyEscape, '[', kKeyResize, 'q'};
  std::size_t at = 0;
  const ByteSource source = [&](int) { return at < bytes.size() ? bytes[at++] : -1; };
  const PutBack put_back = [&](int) { --at; };
  EXPECT_EQ(read_key(source, put_back), kKeyResize);
  EXPECT_EQ(read_key(source, put_back), kKeyUnknown);
  EXPECT_EQ(read_key(source, put_back), 'q');
}

}  // namespace
}  // namespace gearfray::terminal
