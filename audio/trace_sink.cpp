#include "audio/trace_sink.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "files/ordinary_file.h"

namespace gearfray {

std::unique_ptr<TraceSink> TraceSink::open(const std::string& path, std::string& error) {
  // Added to the end of an ordinary file, never through a link.
  const int fd = files::open_for_writing(path.c_str(), files::Start::kKept);
  std::FILE* stream = nullptr;
  if (fd >= 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_APPEND) == 0) stream = fdopen(fd, "a");
  if (stream == nullptr) {
    if (fd >= 0) close(fd);
    error = "cannot open sound trace " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  // Line buffered, so the trace is complete however the program ends.
  std::setvbuf(stream, nullptr, _IOLBF, 0);
  return std::unique_ptr<TraceSink>(new TraceSink(stream));
}

TraceSink::~TraceSink() { std::fclose(stream_); }

void TraceSink::port_write(std::uint16_t port, std::uint8_t value) {
  std::fprintf(stream_, "out %x %x\n", port, value);
}

void TraceSink::speaker_on(int hertz) { std::fprintf(stream_, "speaker %d\n", hertz); }

void TraceSink::speaker_off() { std::fputs("speaker off\n", stream_); }

void TraceSink::paused(int milliseconds) { std::fprintf(stream_, "pause %d\n", milliseconds); }

}  // namespace gearfray
