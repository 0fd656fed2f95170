#include "programs/arena/keys.h"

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

bool ends_in_a_cut_key(std::string_view bytes) {
  std::size_t at = 0;
  bool cut = false;
  // A byte asked for with a wait is the rest of a key; asked for past the
  // end, the key is cut.
  const terminal::ByteSource next = [&](int milliseconds) {
    if (at < bytes.size()) return static_cast<int>(static_cast<unsigned char>(bytes[at++]));
    if (milliseconds >= 0) cut = true;
    return -1;
  };
  const terminal::PutBack put_back = [&](int) { --at; };
  while (!cut && terminal::read_key(next, put_back) != terminal::kKeyEnd) {
  }
  return cut;
}

}  // namespace gearfray::arena
