#include "tools/arena/keys.h"

#include "terminal/keys.h"

namespace gearfray::arena {
namespace {

// What a key does; Escape and q halt play.
void add_command(int key, std::vector<Command>& commands) {
  switch (key) {
    case terminal::kKeyEscape:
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

}  // namespace

std::vector<Command> decode_keys(std::string_view bytes) {
  // The bytes typed so far are all there is: an Escape that ends them is
  // the Escape key.
  std::size_t at = 0;
  const terminal::ByteSource next = [&](int) {
    return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : -1;
  };
  const terminal::PutBack put_back = [&](int) { --at; };
  std::vector<Command> commands;
  for (int key = terminal::read_key(next, put_back); key != terminal::kKeyEnd;
       key = terminal::read_key(next, put_back)) {
    // A key pressed with Alt came after an Escape, which halts play too.
    if (terminal::with_alt(key)) add_command(terminal::kKeyEscape, commands);
    add_command(terminal::without_alt(key), commands);
  }
  return commands;
}

}  // namespace gearfray::arena
