// Files of lines that grow a line at a time (the league's results, the
// hub's results) and files that are replaced whole (leaderboards, ratings),
// under the rules of ordinary_file.h: only ordinary files, opened without
// blocking, never written through a link, every read within a limit.
// A line is appended whole or not at all, so that a full disk or a killed
// writer never leaves a line glued to the next.
#ifndef GEARFRAY_FILES_LINE_FILE_H
#define GEARFRAY_FILES_LINE_FILE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace gearfray::files {

// A file descriptor of an ordinary file opened for appending (created when
// missing, 0666 less the umask), blocking and close-on-exec; -1 (errno
// set) when the name is a symbolic link or anything but an ordinary file,
// or when it cannot be opened.
int open_for_appending(const char* name);

// Appends `text` (one or more whole lines) at the end of the file: all of
// it, or, when the write fails (a full disk, a file-size limit), none of
// it, the file cut back to its old end; false then, errno set.
bool append_whole(int fd, std::string_view text);

// Whether the file is known to end in something else than a line end (an
// empty file does not; nor does one that cannot be read, which is left as
// it is).
bool lacks_line_end(int fd);

// A file of lines that one writer adds to again and again (the hub's
// results, a line a game), found whatever the letter case of its name
// (files::find_any_case) and created when missing at the first append,
// then kept open: each later line costs one look at the file and one
// write, not a search, an open and a close. Every append is as
// append_whole's, whole or not at all, and a file whose last line has no
// line end (another writer's, cut short) gets one first. A file removed or
// replaced meanwhile is not written into unseen: the next append opens the
// name again.
class LineAppender {
 public:
  explicit LineAppender(std::string name) : name_(std::move(name)) {}
  ~LineAppender();
  LineAppender(const LineAppender&) = delete;
  LineAppender& operator=(const LineAppender&) = delete;

  // false when the file cannot be opened (it is not an ordinary file, or a
  // symbolic link; the next append tries again) or the text not written
  // whole (errno set).
  bool append(std::string_view text);

 private:
  bool open_file();

  std::string name_;
  int fd_ = -1;
  // Where this writer's last append left the end, and whether that ended a
  // line: while the file ends there, its last byte need not be read.
  long long end_ = -1;
  bool ends_line_ = false;
};

// Reads an ordinary file a line at a time, no line longer than a limit and
// no more of the file than another.
class LineReader {
 public:
  enum class Got {
    kLine,     // `line` holds the next line, without its line end
    kEnd,      // the file is read
    kTooLong,  // a line, or the whole file, is longer than its limit
    kError,    // it cannot be read
  };
  // Takes `fd` (closed when the reader goes); -1 reads as an error.
  LineReader(int fd, std::size_t max_line, unsigned long long max_file);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  Got next(std::string& line);
  // Where the line just read began, from the file's start.
  unsigned long long line_start() const { return line_start_; }
  // Whether the line just read had no line end (the file ended in it).
  bool unterminated() const { return unterminated_; }
  // How far the whole lines read reach: where the file would be cut to
  // lose an unterminated last line.
  unsigned long long whole_lines_end() const { return whole_end_; }

 private:
  bool fill();

  int fd_;
  std::size_t max_line_;
  unsigned long long max_file_;
  std::string buffer_;
  std::size_t at_ = 0;
  unsigned long long buffer_start_ = 0;  // the file offset of buffer_[0]
  unsigned long long line_start_ = 0;
  unsigned long long whole_end_ = 0;
  bool unterminated_ = false;
  bool ended_ = false;
  bool failed_ = false;
};

// Replaces the file `name` by one holding `text`: written whole into
// `name`.part (whatever stood under that name, a link included, is removed
// first and never written through) and then renamed over `name`, so that a
// reader sees the old file or the new, never a part. false, errno set, when
// any step fails; the part is removed then.
bool replace_file(const std::string& name, std::string_view text);

}  // namespace gearfray::files

#endif
