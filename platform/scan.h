// Numbers typed by the player or read from the exchange files, converted as
// the C conversion "%d" reads them, but without its undefined overflow: the
// one conversion every program of the game uses (files/decimal.h).
#ifndef GEARFRAY_PLATFORM_SCAN_H
#define GEARFRAY_PLATFORM_SCAN_H

#include "files/decimal.h"

namespace gearfray {

using files::saturate16;
using files::scan_decimal;

}  // namespace gearfray

#endif
