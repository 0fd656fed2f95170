// The editing of one typed line, done by the program itself where the
// terminal cannot do it: for keys that were typed while the keyboard was
// muted (during a pause), which the terminal never showed. It works as the
// terminal's own line mode does: what is typed shows as it is taken, the
// erase, kill and word-erase keys take back what stands before the cursor,
// and the end-of-input key hands on the line so far or, on an empty line,
// ends the input.
#ifndef GEARFRAY_PLATFORM_LINE_EDITOR_H
#define GEARFRAY_PLATFORM_LINE_EDITOR_H

#include <cstddef>
#include <string>

namespace gearfray {

// A key that is switched off.
inline constexpr int kNoKey = -1;

// The editing keys as the terminal is set up (kNoKey for one it has off).
// Backspace (^H) and DEL erase one character whatever `erase` is.
struct LineKeys {
  int erase = 0x7f;
  int kill = 0x15;        // ^U
  int word_erase = 0x17;  // ^W
  int end_of_input = 0x04;  // ^D
};

class LineEditor {
 public:
  enum class Step { kGoOn, kLineDone, kInputEnded };

  // The longest line kept, as the terminal's line mode keeps it; what is
  // typed beyond it (but the line end and the editing keys) is dropped.
  static constexpr std::size_t kMaxLine = 4095;

  explicit LineEditor(LineKeys keys) : keys_(keys) {}

  // Takes one typed byte and appends to `echo` what the screen shows for
  // it. kLineDone after the line end ("\n", which is not kept), kInputEnded
  // at the end-of-input key on a line with nothing left to hand on.
  Step take(unsigned char byte, std::string& echo);

  // The line as typed so far, without its line end.
  const std::string& line() const { return line_; }

 private:
  // Takes back the last character that can still be taken back; false
  // when there is none.
  bool erase_one(std::string& echo);

  LineKeys keys_;
  std::string line_;
  std::size_t handed_on_ = 0;  // bytes that the end-of-input key handed on: fixed
};

}  // namespace gearfray

#endif
