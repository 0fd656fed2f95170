#include "tools/arena/keys.h"

namespace gearfray::arena {
namespace {

constexpr char kEscape = '\x1b';

bool is_sequence_end(char c) { return c >= '@' && c <= '~'; }

}  // namespace

std::vector<Command> decode_keys(std::string_view bytes) {
  std::vector<Command> commands;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    char key = bytes[at];
    if (key == kEscape) {
      bool sequence = at + 1 < bytes.size() && (bytes[at + 1] == '[' || bytes[at + 1] == 'O');
      if (!sequence) {
        commands.push_back(Command::kHalt);
        continue;
      }
      // Skip the introducer, any parameters and the final byte.
      at += 2;
      while (at < bytes.size() && !is_sequence_end(bytes[at])) ++at;
      continue;
    }
    switch (key) {
      case 'q':
      case 'Q': commands.push_back(Command::kHalt); break;
      case ' ': commands.push_back(Command::kPause); break;
      case '+':
      case '=': commands.push_back(Command::kFaster); break;
      case '-':
      case '_': commands.push_back(Command::kSlower); break;
      default: break;
    }
  }
  return commands;
}

}  // namespace gearfray::arena
