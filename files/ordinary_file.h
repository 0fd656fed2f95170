// Opening the files of the play folder so that nothing there can be more
// than it seems: only an ordinary file is ever read or written. A folder,
// a FIFO, a device or a socket counts as a file that cannot be opened, and
// is found to be one without blocking (a FIFO with no writer would hold
// an open for good). No file is written through a symbolic link, which
// would replace whatever the link points to, and no read takes more than
// a limit, so a file that never ends cannot exhaust memory.
#ifndef GEARFRAY_FILES_ORDINARY_FILE_H
#define GEARFRAY_FILES_ORDINARY_FILE_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gearfray::files {

// The most that is ever read of an exchange file ("message.dat",
// "score.dat") or the compiler's listing ("ERROR.TXT"): the rest of a
// longer file is not read.
inline constexpr std::size_t kMaxTextRead = 1 << 20;

// A file descriptor of an ordinary file opened for reading (a link to one
// counts), blocking and close-on-exec; -1 (errno set) for anything else.
int open_for_reading(const char* name);

// How a file is opened for writing. Either way it is created when missing
// (0666 less the umask) and never written through a symbolic link.
enum class Start {
  kEmpty,  // emptied at once
  kKept,   // its old contents stay until the writer cuts them
};
// A file descriptor of an ordinary file opened for writing, blocking and
// close-on-exec; -1 (errno set) when the name is a symbolic link or
// anything but an ordinary file, or when it cannot be opened.
int open_for_writing(const char* name, Start start);

// The same for a file that is already there, which is not created: -1
// with errno ENOENT when nothing stands under the name, EISDIR for a
// folder, EINVAL for anything else that is no ordinary file.
int open_existing_for_writing(const char* name);

// The file's first `limit` + 1 bytes at most, so that the caller can tell
// a file longer than `limit` (and refuse it, or take its first `limit`);
// nullopt when it cannot be opened or read.
std::optional<std::string> read_file(const std::string& name, std::size_t limit);

// The second half of writing a file over its old contents: once the new
// contents (`length` bytes) are written from the start, whatever is left
// of the old ones past them is cut off. Writing over and then cutting,
// instead of emptying the file first, spares ext4 a forced write-out when
// the file is closed (its guard for files emptied and written again),
// some 0.3 ms a file and more on a busy disk, at every match. true when
// the file holds no more than `length` bytes after it (anything but an
// ordinary file is left as it is).
bool cut_after(int fd, long long length);

// Writes `text` as the whole of the file `name`, over its old contents. When that fails (a full
// disk, a file-size limit) the file is removed, so that nobody takes a
// part for the whole; false then, or when it cannot be opened.
bool write_file(const std::string& name, std::string_view text);

// What remove_exactly did.
enum class Removal {
  kRemoved,  // a file of exactly that name was there and is gone
  kAbsent,   // nothing of exactly that name was there
  kKept,     // something of that name is there and could not be removed
};

// Removes the entry of the current directory named exactly `name`, in no
// other letter case, without looking through the folder: one system call,
// for a file that is removed again and again (the exchange files of every
// game). A folder is not removed (kKept); a symbolic link is removed, not
// what it points to. A name with a "/" or a NUL byte names no entry of the
// current directory: kKept.
Removal remove_exactly(std::string_view name);

}  // namespace gearfray::files

#endif
