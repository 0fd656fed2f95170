// edit FILE...: opens the named files in the player's editor. The editor is
// $VISUAL, else $EDITOR (either may hold options, as a shell would read
// them), else the first of nano, vim and vi that is found on PATH. Each
// file name reaches the editor as "./NAME" (after "--" for the editors
// found on PATH), so that no name can be taken for an option or a
// command. Exits with the editor's status, or non-zero with a message
// when there is none.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "cli/options.h"

namespace {

// The usual terminal editors, in the order they are tried.
constexpr const char* kKnownEditors[] = {"nano", "vim", "vi"};

// What the shell searches when PATH is not set.
constexpr const char* kDefaultPath = "/usr/local/bin:/usr/bin:/bin";

constexpr char kDescription[] =
    "Opens the files in the player's editor: $VISUAL, else $EDITOR (either\n"
    "may hold options, as a shell reads them), else the first of nano, vim\n"
    "and vi on PATH.";
constexpr char kFooter[] =
    "Ends with the editor's own status; 126 when the editor could not be\n"
    "started, 127 when there is none.";

constexpr int kNotStartedStatus = 126;
constexpr int kNoEditorStatus = 127;

// The full name of an executable `program` in a directory of PATH; empty
// when there is none. Empty PATH entries are passed over: they would name
// the current directory, the player's robot folder, and an editor is not
// looked for among the robots.
std::string find_on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string directories = path != nullptr ? path : kDefaultPath;
  std::size_t start = 0;
  while (start <= directories.size()) {
    std::size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    std::string directory = directories.substr(start, end - start);
    start = end + 1;
    if (directory.empty()) continue;
    std::string candidate = directory + "/" + program;
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return "";
}

// $VISUAL or $EDITOR when set and not empty.
const char* chosen_editor() {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return nullptr;
}

// A file name as an editor must get it so that it can only be taken for
// a file: vim runs a "+..." argument as a command, and every editor takes
// a "-..." argument for an option. A name of this folder goes as
// "./NAME", which any program reads as a file, whether it knows "--" or
// not; a name that begins with "/" already can be nothing else.
std::string as_file(const std::string& name) {
  if (name.empty() || name[0] == '/') return name;
  return "./" + name;
}

[[noreturn]] void run(const std::string& program, std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  std::perror(("edit: " + program).c_str());
  std::exit(kNotStartedStatus);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app;
  gearfray::cli::set_up(app, "edit", argc > 0 ? argv[0] : nullptr, kDescription, kFooter);
  std::vector<std::string> files;
  app.add_option("FILE", files, "The files; a new one is made when it is saved")
      ->required()
      ->type_name("");
  if (std::optional<int> status = gearfray::cli::parse(app, argc, argv)) return *status;
  for (std::string& file : files) file = as_file(file);

  if (const char* editor = chosen_editor()) {
    // The shell reads the editor's words; the file names stay arguments of
    // their own and are never read as shell text.
    std::vector<std::string> arguments = {"sh", "-c", std::string(editor) + " \"$@\"", "edit"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    run("/bin/sh", arguments);
  }
  for (const char* name : kKnownEditors) {
    std::string program = find_on_path(name);
    if (program.empty()) continue;
    // The editors we know all end their options at "--".
    std::vector<std::string> arguments = {name, "--"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    run(program, arguments);
  }

  std::cerr << "edit: no editor found. Set VISUAL or EDITOR to the editor you use,\n"
               "or install nano, vim or vi.\n";
  // Left on a terminal, the message would vanish under the game's menu at
  // once: it stays until the player has read it.
  if (isatty(STDIN_FILENO) && isatty(STDERR_FILENO)) {
    std::cerr << "Press Enter to go back to the game.";
    std::string line;
    std::getline(std::cin, line);
  }
  return kNoEditorStatus;
}
