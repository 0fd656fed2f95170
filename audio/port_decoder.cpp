/*
 * Remembers the last address-port byte and pairs it with each data-port byte; other ports change
 * nothing.
 */
#include "audio/port_decoder.h"

#include "audio/opl2.h"

namespace gearfray {

std::optional<RegisterWrite> PortDecoder::write(std::uint16_t port, std::uint8_t value) {
  if (port == opl2::kAddressPort) {
    selected_ = value;
  } else if (port == opl2::kDataPort) {
    return RegisterWrite{selected_, value};
  }
  return std::nullopt;
}

}  // namespace gearfray
