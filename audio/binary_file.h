// A file written in the little-endian byte order of the RIFF and capture
// formats, whose header can be patched in place as the file grows.
#ifndef GEARFRAY_AUDIO_BINARY_FILE_H
#define GEARFRAY_AUDIO_BINARY_FILE_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace gearfray {

class BinaryFile {
 public:
  // Creates (or truncates) the file at `path`; nullptr and a reason when
  // it cannot. `what` names the file in that reason.
  static std::unique_ptr<BinaryFile> create(const std::string& path, std::string_view what,
                                            std::string& error);
  ~BinaryFile();
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  void bytes(const void* data, std::size_t size);
  void text(std::string_view chars) { bytes(chars.data(), chars.size()); }
  void u8(std::uint8_t value) { bytes(&value, 1); }
  void u16(std::uint16_t value);
  void u32(std::uint32_t value);
  // Overwrites four bytes at `offset` and goes back to the end.
  void patch_u32(long offset, std::uint32_t value);
  void flush() { std::fflush(stream_); }

 private:
  explicit BinaryFile(std::FILE* stream) : stream_(stream) {}
  std::FILE* stream_;
};

}  // namespace gearfray

#endif
