// Numbers typed by the player or read from the exchange files, converted as
// the C conversion "%d" reads them, but without its undefined overflow.
#ifndef GEARFRAY_PLATFORM_SCAN_H
#define GEARFRAY_PLATFORM_SCAN_H

#include <cstdint>
#include <optional>
#include <string_view>

namespace gearfray {

// White space is skipped, then an optional sign and decimal digits make one
// number; whatever follows is ignored. A value outside the int range
// saturates at its limit, so it stays out of every 16-bit range instead of
// wrapping into it. nullopt when no digit follows.
std::optional<int> scan_decimal(std::string_view text);

// A value cut to the signed 16-bit range at its limits.
std::int16_t saturate16(long long value);

}  // namespace gearfray

#endif
