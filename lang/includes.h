// Reads a robot's source into one token stream: the tokens of each include
// file stand in place of its include line, each file is included once, and
// the stream ends with one end token on the robot's own last line.
#ifndef GEARFRAY_LANG_INCLUDES_H
#define GEARFRAY_LANG_INCLUDES_H

#include <cstdint>
#include <string_view>

#include "lang/compiler.h"
#include "lang/sources.h"
#include "lang/token_stream.h"

namespace gearfray::robots {

// Reads `main_file` of `sources` and the include files it names (which are
// added to `sources`) into `tokens`; the errors go to `sources`.
void read_tokens(std::uint32_t main_file, Sources& sources, const IncludeLoader& loader,
                 TokenStream& tokens);

}  // namespace gearfray::robots

#endif
