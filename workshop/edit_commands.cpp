// create, edit and incl: each names one robot file and hands it to the
// editor through the command processor.
#include <optional>
#include <string>

#include "platform/command_line.h"
#include "platform/platform.h"
#include "workshop/commands.h"
#include "workshop/select.h"

namespace gearfray {

namespace {

constexpr const char* kSourceExtension = ".RBC";
constexpr const char* kIncludeExtension = ".RIN";

// Asks for a name and returns it with `extension` appended; nullopt when
// the keyboard has ended.
std::optional<std::string> typed_file_name(const char* question, const char* extension) {
  platform().clear_screen();
  print("%s", question);
  std::optional<std::string> name = platform().read_line(kMenuLineKeep);
  if (!name) return std::nullopt;
  if (name->size() > kRobotNameMax) name->resize(kRobotNameMax);
  return *name + extension;
}

// Runs the editor on `file_name`, as the file is stored when it exists in
// another letter case. The name is quoted for the shell unless it is a
// plain word, so no character of it can change what the line does.
void run_editor(const std::string& file_name) {
  std::string line = "edit " + shell_word(platform().stored_name(file_name));
  if (platform().run_command(line) != kCommandRan) print("Could not run file edit.com\n");
}

}  // namespace

void create() {
  std::optional<std::string> file_name =
      typed_file_name("Enter a name for your new robot: ", kSourceExtension);
  if (!file_name) return;
  // The editor makes the file when the player saves it; an existing one is
  // left to `edit`.
  if (std::unique_ptr<TextFile> test = platform().open_read(*file_name)) {
    print("That robot already exists.\n");
    print("Use 'edit' robot to alter existing robots\n");
    print("\n\nPress a key to continue.\n");
    platform().read_key();
    return;
  }
  run_editor(*file_name);
}

void edit() {
  std::string edit_name = select_robot(kRobotSources);
  if (edit_name == kAbort) return;
  // The picked name ends with the one blank that the picker appends; the
  // robot name is all before it (a name stored with a blank of its own
  // keeps it).
  edit_name.pop_back();
  run_editor(edit_name + kSourceExtension);
}

void incl() {
  std::optional<std::string> file_name =
      typed_file_name("Enter name for the include file: ", kIncludeExtension);
  if (!file_name) return;
  run_editor(*file_name);
}

}  // namespace gearfray
