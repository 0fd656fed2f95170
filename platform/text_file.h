// A text file opened through the platform: line reads, "%d"-style number
// reads and formatted writes over one stdio stream, closed when destroyed.
#ifndef GEARFRAY_PLATFORM_TEXT_FILE_H
#define GEARFRAY_PLATFORM_TEXT_FILE_H

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "files/line_file.h"

namespace gearfray {

class TextFile {
 public:
  // What the stream is for: reading, or writing a file's whole contents
  // anew over whatever it held (a stream that open_case_insensitive opened
  // with "w").
  enum class Use { kRead, kReplace };

  explicit TextFile(std::FILE* stream, Use use = Use::kRead);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Reading takes at most files::kMaxTextRead bytes of a file: the file
  // reads as ending there.
  //
  // The next line, line end included, or the next `capacity` characters of
  // a longer line (as fgets does with a buffer one larger). nullopt at the
  // end of the file.
  std::optional<std::string> read_piece(std::size_t capacity);
  // The rest of the file (up to the read limit), in a few large reads.
  std::string read_rest();

  // The next number as "%d" reads it: white space skipped, an optional
  // sign, decimal digits. A value outside the int range saturates. nullopt
  // when no number stands there.
  std::optional<int> scan_int();

  // Writes are dropped once a flush has failed.
  void write(std::string_view text);
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Hands everything written so far to the operating system, so that it
  // survives the program being killed. A file being replaced then holds
  // exactly what was written: the rest of its old contents is cut off
  // here, and when the file is closed.
  //
  // false when the writing failed (a full disk, a file-size limit). A file
  // being replaced is then put back as the last good flush left it, so it
  // never holds part of what was written since, and nothing more is
  // written to it.
  bool flush();

 private:
  void cut_old_contents();
  void roll_back();
  int next_char();  // EOF at the end of the file or of the read limit
  void put_back(int c);

  std::FILE* stream_;
  Use use_;
  bool unflushed_;  // written to (or, replacing, not yet cut) since the last flush
  // The stream's buffer, given so that the C library does not ask the
  // file system for a size at the first read or write.
  char buffer_[4096];
  long kept_ = 0;  // bytes that the last good flush left in a replaced file
  bool failed_ = false;
  std::size_t read_ = 0;  // bytes read so far
};

// The name under which a file of the current directory is stored, found
// whatever the letter case of `name` by the lookup every program of the
// game uses (files::find_any_case): `name` itself when no file of any
// case is there (and for a name with a "/").
std::string stored_name(std::string_view name);

// Removes every file of the current directory that is named `name` in
// any letter case; true when none is left. Directories are not removed.
bool remove_case_insensitive(std::string_view name);

// Opens a file of the current directory, finding an existing file whatever
// the letter case of its name. Only an ordinary file is opened (a link to
// one counts for reading); anything else (a folder, a FIFO, a device) is
// found to be none without blocking, and counts as a file that cannot be
// opened: nullptr. Nothing is written through a symbolic link. mode is
// "r", or "w" for a TextFile with Use::kReplace: the file is created when
// missing but not emptied at open; its old contents go as the TextFile
// flushes or closes. Emptying a file that is then written again costs
// ext4 a forced write-out of the new contents when it is closed (its
// guard for files replaced that way), some 0.3 ms and more on a busy
// disk: more than all the rest of the hub's work for a tournament game,
// whose "message.dat" is replaced so.
std::FILE* open_case_insensitive(std::string_view name, const char* mode);

// A file of lines that play adds to, a line at a time.
class AppendedFile {
 public:
  virtual ~AppendedFile() = default;
  // Adds `text` at the end of the file, whole or not at all; false when it
  // could not. A file whose last line has no line end gets one first.
  virtual bool append(std::string_view text) = 0;
};

// A file of the current directory (found whatever the letter case of its
// name, created when missing) kept open for a series of appends, each in
// one write; when that fails the file is cut back to what it held, so it
// never ends in part of the text. An append fails too when the file cannot
// be opened (it is not an ordinary file, or a symbolic link).
class AppendingFile final : public AppendedFile {
 public:
  explicit AppendingFile(std::string_view name) : file_(std::string(name)) {}
  bool append(std::string_view text) override;

 private:
  files::LineAppender file_;
};

}  // namespace gearfray

#endif
