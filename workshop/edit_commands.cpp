// create, edit and incl: each names one robot file and hands it to the
// editor through the command processor.
#include <optional>
#include <string>

#include "platform/command_line.h"
#include "platform/command_runner.h"
#include "platform/console.h"
#include "platform/play_folder.h"
#include "workshop/commands.h"
#include "workshop/select.h"

namespace gearfray {

namespace {

constexpr const char* kSourceExtension = ".RBC";
constexpr const char* kIncludeExtension = ".RIN";

// Asks for a name and returns it with `extension` appended; nullopt when
// the keyboard has ended.
std::optional<std::string> typed_file_name(Console& console, const char* question,
                                           const char* extension) {
  console.clear_screen();
  console.print("%s", question);
  std::optional<std::string> name = console.read_line(kMenuLineKeep);
  if (!name) return std::nullopt;
  if (name->size() > kRobotNameMax) name->resize(kRobotNameMax);
  return *name + extension;
}

// Runs the editor on `file_name`, as the file is stored when it exists in
// another letter case. The name is quoted for the shell unless it is a
// plain word, so no character of it can change what the line does.
void run_editor(Console& console, CommandRunner& commands, PlayFolder& folder,
                const std::string& file_name) {
  std::string line = "edit " + shell_word(folder.stored_name(file_name));
  if (commands.run_command(line) != kCommandRan) console.print("Could not run file edit.com\n");
}

}  // namespace

void create(Console& console, CommandRunner& commands, PlayFolder& folder) {
  std::optional<std::string> file_name =
      typed_file_name(console, "Enter a name for your new robot: ", kSourceExtension);
  if (!file_name) return;
  // The editor makes the file when the player saves it; an existing one is
  // left to `edit`.
  if (std::unique_ptr<TextFile> test = folder.open_read(*file_name)) {
    console.print("That robot already exists.\n");
    console.print("Use 'edit' robot to alter existing robots\n");
    console.print("\n\nPress a key to continue.\n");
    console.read_key();
    return;
  }
  run_editor(console, commands, folder, *file_name);
}

void edit(Console& console, CommandRunner& commands, PlayFolder& folder) {
  std::string edit_name = select_robot(console, folder, kRobotSources);
  if (edit_name == kAbort) return;
  // The picked name ends with the one blank that the picker appends; the
  // robot name is all before it (a name stored with a blank of its own
  // keeps it).
  edit_name.pop_back();
  run_editor(console, commands, folder, edit_name + kSourceExtension);
}

void incl(Console& console, CommandRunner& commands, PlayFolder& folder) {
  std::optional<std::string> file_name =
      typed_file_name(console, "Enter name for the include file: ", kIncludeExtension);
  if (!file_name) return;
  run_editor(console, commands, folder, *file_name);
}

}  // namespace gearfray
