/*
 * Writes a binary file through a stdio stream opened on a descriptor from files::open_for_writing.
 * It offers little-endian integer writers and a patch that rewrites a header field, then returns
 * to the end so that later writes append.
 */
#include "audio/binary_file.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "files/ordinary_file.h"

namespace gearfray {

std::unique_ptr<BinaryFile> BinaryFile::create(const std::string& path, std::string_view what,
                                               std::string& error) {
  // Only an ordinary file, never written through a link: a sound file
  // named in the environment must not replace what a link points to.
  const int fd = files::open_for_writing(path.c_str(), files::Start::kEmpty);
  std::FILE* stream = fd < 0 ? nullptr : fdopen(fd, "wb");
  // If fdopen fails, no stream owns the descriptor, so it is closed here; errno from whichever
  // call failed goes into the message.
  if (stream == nullptr) {
    if (fd >= 0) close(fd);
    error = "cannot create " + std::string(what) + " " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<BinaryFile>(new BinaryFile(stream));
}

// fclose also closes the descriptor the stream was opened on.
BinaryFile::~BinaryFile() { std::fclose(stream_); }

void BinaryFile::bytes(const void* data, std::size_t size) { std::fwrite(data, 1, size, stream_); }

void BinaryFile::u16(std::uint16_t value) {
  std::uint8_t le[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
  bytes(le, sizeof le);
}

void BinaryFile::u32(std::uint32_t value) {
  std::uint8_t le[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  bytes(le, sizeof le);
}

void BinaryFile::patch_u32(long offset, std::uint32_t value) {
  std::fseek(stream_, offset, SEEK_SET);
  u32(value);
  // Without this seek, the next write would overwrite the bytes that follow the patched field.
  std::fseek(stream_, 0, SEEK_END);
}

}  // namespace gearfray
