// edit FILE...: opens the named files in the player's editor. The editor is
// $VISUAL, else $EDITOR (either may hold options, as a shell would read
// them), else the first of nano, vim and vi that is found on PATH. Each
// file name reaches the editor as "./NAME" (after "--" for the editors
// found on PATH), so that no name can be taken for an option or a
// command. Exits with the editor's status, or non-zero with a message
// when there is none.
//
// For robot files (.RBC, .RIN, in any letter case) nano and vim also get
// the robot language's syntax files (share/gearfray/syntax/, found beside
// this program's folder as built and as installed), without a change to
// the player's own settings: vim gets the syntax folder added to its
// runtime path; nano, which has no option to add a syntax to its settings,
// gets one settings file that holds the system's and the player's nanorc
// as they stand, then the syntax, and it is removed when nano ends.
#include <pwd.h>
#include <signal.h>
#include <climits>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/options.h"
#include "files/descriptor.h"
#include "files/ordinary_file.h"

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

enum class EditorKind { kOther, kNano, kVim };

// nano or vim by the program's own name, with or without its folder.
EditorKind editor_kind(const std::string& program) {
  const std::string name = std::filesystem::path(program).filename().string();
  if (name == "nano") return EditorKind::kNano;
  if (name == "vim") return EditorKind::kVim;
  return EditorKind::kOther;
}

bool is_robot_file(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ending = name.substr(name.size() - 4);
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending == ".rbc" || ending == ".rin";
}

// The folder of the syntax files, empty when there is none beside this
// program (libexec/gearfray/edit and share/gearfray/syntax/ stand in the
// same relation in the build tree and in an installed tree).
std::string syntax_folder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "";
  const std::filesystem::path folder =
      (self.parent_path() / GEARFRAY_DATA_RELATIVE / "syntax").lexically_normal();
  return std::filesystem::is_directory(folder, error) ? folder.string() : "";
}

// The most of a settings file that is read: nano's own and the player's
// are a few kilobytes; a longer one is left out, as one that cannot be read.
constexpr std::size_t kMaxSettingsRead = 1 << 20;

// The text of an ordinary file (a FIFO or a device there would hold the
// program for good or without end), empty when it is none, cannot be read
// or is longer than kMaxSettingsRead.
std::string read_text(const std::string& path) {
  std::optional<std::string> text = gearfray::files::read_file(path, kMaxSettingsRead);
  if (!text || text->size() > kMaxSettingsRead) return "";
  return *text;
}

// The nanorc of the player that nano reads when it is given none: the first
// of ~/.nanorc, $XDG_CONFIG_HOME/nano/nanorc and ~/.config/nano/nanorc.
std::string players_nanorc() {
  std::string home;
  if (const char* value = std::getenv("HOME"); value != nullptr && *value != '\0') {
    home = value;
  } else if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) {
    home = user->pw_dir;
  }
  std::vector<std::string> candidates;
  if (!home.empty()) candidates.push_back(home + "/.nanorc");
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0') {
    candidates.push_back(std::string(config) + "/nano/nanorc");
  } else if (!home.empty()) {
    candidates.push_back(home + "/.config/nano/nanorc");
  }
  for (const std::string& candidate : candidates) {
    if (access(candidate.c_str(), R_OK) == 0) return candidate;
  }
  return "";
}

// A text as one of vim's single-quoted strings, for a runtime path entry:
// its commas and backslashes escaped as the option wants them.
std::string vim_path_string(const std::string& folder) {
  std::string out = "'";
  for (char c : folder) {
    if (c == '\'') out += "''";
    else if (c == ',' || c == '\\') out += std::string("\\") + c;
    else out += c;
  }
  return out + "'";
}

// The options that give `kind` of editor the robot syntax for `files`;
// `temporary` names a file to remove once the editor has ended.
std::vector<std::string> syntax_options(EditorKind kind, const std::vector<std::string>& files,
                                        std::string& temporary) {
  bool robots = false;
  for (const std::string& file : files) robots = robots || is_robot_file(file);
  if (!robots || kind == EditorKind::kOther) return {};
  const std::string folder = syntax_folder();
  if (folder.empty()) return {};
  if (kind == EditorKind::kVim) {
    return {"--cmd", "let &runtimepath .= ',' . " + vim_path_string(folder + "/vim")};
  }
  const std::string syntax = read_text(folder + "/nano/gearfray.nanorc");
  if (syntax.empty()) return {};
  std::string settings;
  // What nano reads by itself, in its order, then the robot syntax.
  for (const std::string& nanorc : {std::string("/etc/nanorc"), players_nanorc()}) {
    if (nanorc.empty() || access(nanorc.c_str(), R_OK) != 0) continue;
    const std::string text = read_text(nanorc);
    if (text.empty()) continue;  // empty, or no file that can be read
    settings += "## " + nanorc + "\n" + text + "\n";
  }
  settings += syntax;
  const char* tmp = std::getenv("TMPDIR");
  std::string name = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") +
                     "/gearfray-nanorc-XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return {};
  const bool written = gearfray::files::write_all(fd, settings);
  close(fd);
  if (!written) {
    unlink(name.c_str());
    return {};
  }
  temporary = name;
  return {"--rcfile=" + name};
}

[[noreturn]] void run(const std::string& program, std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  std::perror(("gearfray edit: " + program).c_str());
  std::exit(kNotStartedStatus);
}

// The file to remove and the editor, for the signal handler.
char removed_on_signal[PATH_MAX] = "";
volatile sig_atomic_t editor_pid = 0;
volatile sig_atomic_t ending_signal = 0;

// SIGTERM, SIGHUP or SIGINT while the editor runs: the settings file goes
// at once (nano has read it), SIGTERM and SIGHUP are passed on to the
// editor, and the program ends once the editor has. SIGINT is the
// terminal's, which the editor gets as well.
void on_ending_signal(int signal_number) {
  unlink(removed_on_signal);
  if (signal_number != SIGINT) {
    ending_signal = signal_number;
    if (editor_pid > 0) kill(static_cast<pid_t>(editor_pid), signal_number);
  }
}

// Runs the editor; when a file must be removed after it, waits for it (as
// a shell does for a command, leaving the terminal's interrupt to it) and
// ends with its status, or with 128 and the signal that ended this program.
[[noreturn]] void run_then_remove(const std::string& program, std::vector<std::string> arguments,
                                  const std::string& temporary) {
  if (temporary.empty() || temporary.size() >= sizeof removed_on_signal)
    run(program, std::move(arguments));
  temporary.copy(removed_on_signal, temporary.size());
  removed_on_signal[temporary.size()] = '\0';
  struct sigaction ending{}, old_interrupt{}, old_quit{}, old_term{}, old_hangup{}, ignore{};
  ending.sa_handler = on_ending_signal;
  sigemptyset(&ending.sa_mask);
  sigaddset(&ending.sa_mask, SIGINT);
  sigaddset(&ending.sa_mask, SIGTERM);
  sigaddset(&ending.sa_mask, SIGHUP);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // Held back until the editor's number is known to the handler.
  sigset_t held, before;
  sigemptyset(&held);
  sigaddset(&held, SIGTERM);
  sigaddset(&held, SIGHUP);
  sigaddset(&held, SIGINT);
  sigprocmask(SIG_BLOCK, &held, &before);
  sigaction(SIGINT, &ending, &old_interrupt);
  sigaction(SIGQUIT, &ignore, &old_quit);
  sigaction(SIGTERM, &ending, &old_term);
  sigaction(SIGHUP, &ending, &old_hangup);
  const pid_t child = fork();
  if (child == 0) {
    sigaction(SIGINT, &old_interrupt, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    sigaction(SIGTERM, &old_term, nullptr);
    sigaction(SIGHUP, &old_hangup, nullptr);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    run(program, std::move(arguments));
  }
  editor_pid = child;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  int status = 0;
  if (child < 0) {
    std::perror("gearfray edit: fork");
    status = kNotStartedStatus << 8;
  } else {
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  unlink(temporary.c_str());
  if (ending_signal != 0) std::exit(128 + ending_signal);
  if (WIFEXITED(status)) std::exit(WEXITSTATUS(status));
  std::exit(128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0));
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
    // An editor named by itself or with its folder as the first word
    // gets the robot syntax too.
    const std::string text = editor;
    const std::string first = text.substr(0, text.find_first_of(" \t"));
    std::string temporary;
    std::vector<std::string> arguments = {"sh", "-c", text + " \"$@\"", "edit"};
    for (std::string& option : syntax_options(editor_kind(first), files, temporary))
      arguments.push_back(std::move(option));
    arguments.insert(arguments.end(), files.begin(), files.end());
    run_then_remove("/bin/sh", arguments, temporary);
  }
  for (const char* name : kKnownEditors) {
    std::string program = find_on_path(name);
    if (program.empty()) continue;
    // The editors we know all end their options at "--".
    std::string temporary;
    std::vector<std::string> arguments = {name};
    for (std::string& option : syntax_options(editor_kind(name), files, temporary))
      arguments.push_back(std::move(option));
    arguments.push_back("--");
    arguments.insert(arguments.end(), files.begin(), files.end());
    run_then_remove(program, arguments, temporary);
  }

  std::cerr << "gearfray edit: no editor found. Set VISUAL or EDITOR to the editor you use,\n"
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
