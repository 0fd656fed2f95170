// compile and debug: each runs a companion program on a picked robot.
#include <memory>
#include <string>

#include "files/shown_text.h"
#include "platform/command_line.h"
#include "platform/platform.h"
#include "workshop/commands.h"
#include "workshop/select.h"

namespace gearfray {

namespace {

// The compiler leaves its messages here.
constexpr const char* kListingFile = "ERROR.TXT";

// Shows the listing whole, to its end, every byte that could reprogram the
// terminal as '?'; a listing longer than the screen scrolls. It is read a
// line (or 255 characters of a longer one) at a time and the pieces are
// joined before they are shown, so a character or a line end that a piece
// boundary splits still shows as one.
void show_listing(TextFile& errors) {
  std::string listing;
  while (std::optional<std::string> piece = errors.read_piece(kListingPiece)) listing += *piece;
  platform().write(shown_text(listing));
}

// "WORD NAME ": the picked name, ending with the blank that the picker
// appends, after the program's word; the robot name quoted for the shell
// unless it is a plain word.
std::string robot_command(const char* word, const std::string& picked) {
  std::string robot = picked.substr(0, picked.size() - 1);
  return std::string(word) + " " + shell_word(robot) + " ";
}

}  // namespace

void compile() {
  std::string compile_name = select_robot(kRobotSources);
  if (compile_name == kAbort) return;
  platform().clear_screen();
  // What the compiler did is told by its listing alone.
  platform().run_command(robot_command("compile", compile_name));

  if (std::unique_ptr<TextFile> errors = platform().open_read(kListingFile)) {
    show_listing(*errors);
    errors.reset();
    print("\n");
  } else {
    print("Error running compiler\n");
  }
  platform().read_key();
}

void debug() {
  std::string debug_name = select_robot(kCompiledRobots);
  if (debug_name == kAbort) return;
  platform().clear_screen();
  if (platform().run_command(robot_command("debug", debug_name)) == kCommandNotStarted) {
    print("Error running debugger\n");
  } else {
    platform().clear_screen();
  }
  print("Hit a key to continue.\n");
  platform().read_key();
}

}  // namespace gearfray
