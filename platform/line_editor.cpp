#include "platform/line_editor.h"

namespace gearfray {

namespace {

constexpr unsigned char kBackspace = 0x08;
constexpr unsigned char kDelete = 0x7f;

// Control bytes show as "^X" (DEL as "^?"), two columns, so none of them
// can move the cursor or reprogram the terminal; a tab shows so too, since
// the width it would take depends on a column that is not known here.
bool control(unsigned char c) { return c < 0x20 || c == kDelete; }

bool continuation(unsigned char c) { return (c & 0xc0) == 0x80; }

bool word_byte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

}  // namespace

LineEditor::Step LineEditor::take(unsigned char byte, std::string& echo) {
  const int key = byte;
  if (byte == '\n') {
    echo += '\n';
    return Step::kLineDone;
  }
  if (key == keys_.end_of_input) {
    if (line_.size() == handed_on_) return Step::kInputEnded;
    handed_on_ = line_.size();
    return Step::kGoOn;
  }
  if (key == keys_.kill) {
    while (erase_one(echo)) {
    }
    return Step::kGoOn;
  }
  if (key == keys_.word_erase) {
    // The blanks and signs before the word, then the word.
    bool in_word = false;
    while (line_.size() > handed_on_) {
      const bool word = word_byte(static_cast<unsigned char>(line_.back()));
      if (in_word && !word) break;
      in_word = in_word || word;
      erase_one(echo);
    }
    return Step::kGoOn;
  }
  if (key == keys_.erase || byte == kDelete || byte == kBackspace) {
    erase_one(echo);
    return Step::kGoOn;
  }
  if (line_.size() >= kMaxLine) return Step::kGoOn;
  line_ += static_cast<char>(byte);
  if (control(byte)) {
    echo += '^';
    echo += static_cast<char>(byte == kDelete ? '?' : byte + '@');
  } else {
    echo += static_cast<char>(byte);
  }
  return Step::kGoOn;
}

bool LineEditor::erase_one(std::string& echo) {
  if (line_.size() <= handed_on_) return false;
  // A UTF-8 character goes whole: its lead byte and up to three
  // continuation bytes; a stray byte goes alone.
  std::size_t start = line_.size() - 1;
  std::size_t first = start;
  while (first > handed_on_ && start - first < 3 && continuation(line_[first])) --first;
  if (first < start && static_cast<unsigned char>(line_[first]) >= 0xc0) start = first;
  const bool was_control = control(static_cast<unsigned char>(line_[start]));
  line_.resize(start);
  echo += was_control ? "\b\b  \b\b" : "\b \b";
  return true;
}

}  // namespace gearfray
