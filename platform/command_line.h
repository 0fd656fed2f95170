// Words for a command line that the command processor (/bin/sh) runs.
#ifndef GEARFRAY_PLATFORM_COMMAND_LINE_H
#define GEARFRAY_PLATFORM_COMMAND_LINE_H

#include <string>
#include <string_view>

namespace gearfray {

// `word` as the shell must see it to pass it on as one unchanged argument.
// A plain word (letters, digits, "_", "-", ".") stands as it is; any other
// is put in single quotes, so that no character of a file or robot name can
// change what the command line does.
std::string shell_word(std::string_view word);

}  // namespace gearfray

#endif
