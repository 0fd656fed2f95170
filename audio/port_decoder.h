// Turns the byte writes to the chip's two ports into register writes: the
// one place where the address/data protocol is known.
#ifndef GEARFRAY_AUDIO_PORT_DECODER_H
#define GEARFRAY_AUDIO_PORT_DECODER_H

#include <cstdint>
#include <optional>

namespace gearfray {

struct RegisterWrite {
  std::uint8_t reg;
  std::uint8_t value;
  bool operator==(const RegisterWrite&) const = default;
};

class PortDecoder {
 public:
  // A write to the address port selects a register and yields nothing; a
  // write to the data port yields the write to the selected register (as
  // on the chip, the selection stays until the next address write). Other
  // ports are not the chip's and yield nothing.
  std::optional<RegisterWrite> write(std::uint16_t port, std::uint8_t value);

 private:
  std::uint8_t selected_ = 0;
};

}  // namespace gearfray

#endif
