// compile and debug: each runs a companion program on a picked robot.
#include <memory>
#include <string>

#include "files/shown_text.h"
#include "platform/command_line.h"
#include "platform/command_runner.h"
#include "platform/console.h"
#include "platform/play_folder.h"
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
void show_listing(Console& console, TextFile& errors) {
  std::string listing;
  while (std::optional<std::string> piece = errors.read_piece(kListingPiece)) listing += *piece;
  console.write(shown_text(listing));
}

// "WORD NAME ": the picked name, ending with the blank that the picker
// appends, after the program's word; the robot name quoted for the shell
// unless it is a plain word.
std::string robot_command(const char* word, const std::string& picked) {
  std::string robot = picked.substr(0, picked.size() - 1);
  return std::string(word) + " " + shell_word(robot) + " ";
}

}  // namespace

void compile(Console& console, CommandRunner& commands, PlayFolder& folder) {
  std::string compile_name = select_robot(console, folder, kRobotSources);
  if (compile_name == kAbort) return;
  console.clear_screen();
  // What the compiler did is told by its listing alone.
  commands.run_command(robot_command("compile", compile_name));

  if (std::unique_ptr<TextFile> errors = folder.open_read(kListingFile)) {
    show_listing(console, *errors);
    errors.reset();
    console.print("\n");
  } else {
    console.print("Error running compiler\n");
  }
  console.read_key();
}

void debug(Console& console, CommandRunner& commands, PlayFolder& folder) {
  std::string debug_name = select_robot(console, folder, kCompiledRobots);
  if (debug_name == kAbort) return;
  console.clear_screen();
  if (commands.run_command(robot_command("debug", debug_name)) == kCommandNotStarted) {
    console.print("Error running debugger\n");
  } else {
    console.clear_screen();
  }
  console.print("Hit a key to continue.\n");
  console.read_key();
}

}  // namespace gearfray
