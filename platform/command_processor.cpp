#include "platform/command_processor.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

#include "platform/command_runner.h"

extern char** environ;

namespace gearfray {

namespace {

#ifndef GEARFRAY_TOOLS_RELATIVE
#define GEARFRAY_TOOLS_RELATIVE "../libexec/gearfray"
#endif

// The shell of the command that runs now (0: none), for end_running_command.
volatile sig_atomic_t running_command = 0;

// How long a command that was passed the signal gets to end by itself.
constexpr int kCommandGraceMs = 2000;
constexpr int kCommandGraceStepMs = 10;

// A directory's absolute name, or empty when it is no directory.
std::string existing_directory(const std::string& path) {
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "";
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? resolved : path;
}

// A directory that PATH can carry: one whose name holds no ':'.
std::string whole_on_path(std::string directory) {
  return directory.find(':') == std::string::npos ? directory : "";
}

}  // namespace

std::string companion_directory_for(const char* tools, const std::string& executable,
                                    std::string* warning) {
  if (tools != nullptr && *tools == '\0') return "";
  if (tools != nullptr) {
    const std::string named = existing_directory(tools);
    if (!named.empty() && named.find(':') == std::string::npos) return named;
    if (warning != nullptr) {
      *warning = std::string("GEARFRAY_TOOLS: ") + tools +
                 (named.empty() ? " is not a folder" : " holds a ':', which PATH would take as two folders") +
                 "; the game's own programs are used";
    }
  }
  std::size_t slash = executable.rfind('/');
  if (slash == std::string::npos) return "";
  return whole_on_path(existing_directory(executable.substr(0, slash + 1) + GEARFRAY_TOOLS_RELATIVE));
}

std::string companion_directory(std::string* warning) {
  // The command processor asks at every command: the answer is kept for
  // as long as GEARFRAY_TOOLS stays the same.
  static bool known = false;
  static std::optional<std::string> known_tools;
  static std::string known_directory, known_warning;
  const char* tools = std::getenv("GEARFRAY_TOOLS");
  const std::optional<std::string> now = tools ? std::optional<std::string>(tools) : std::nullopt;
  if (!known || now != known_tools) {
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string executable = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : "";
    known_warning.clear();
    known_directory = companion_directory_for(tools, executable, &known_warning);
    known_tools = now;
    known = true;
  }
  if (warning != nullptr) *warning = known_warning;
  return known_directory;
}

std::vector<std::string> command_environment(char** variables, const std::string& tools,
                                             std::span<const std::string> extra) {
  // The search path the shell uses when PATH is not set at all.
  constexpr const char* kDefaultPath = "/usr/local/bin:/usr/bin:/bin";
  std::vector<std::string> environment;
  bool path_set = false;
  auto named_in_extra = [&](const std::string& variable) {
    const std::size_t equals = variable.find('=');
    for (const std::string& added : extra) {
      if (added.compare(0, added.find('='), variable, 0, equals) == 0) return true;
    }
    return false;
  };
  for (char** entry = variables; *entry != nullptr; ++entry) {
    std::string variable(*entry);
    if (variable.rfind("GEARFRAY_HUB=", 0) == 0) continue;
    if (named_in_extra(variable)) continue;
    if (!tools.empty() && variable.rfind("PATH=", 0) == 0) {
      std::string rest = variable.substr(5);
      // An empty PATH stays without the current directory: "DIR:" would
      // add it.
      variable = "PATH=" + tools + (rest.empty() ? "" : ":" + rest);
      path_set = true;
    }
    environment.push_back(std::move(variable));
  }
  if (!tools.empty() && !path_set) environment.push_back("PATH=" + tools + ":" + kDefaultPath);
  environment.emplace_back(kHubMarker);
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

int run_through_shell(std::string_view command_line, std::span<const std::string> extra) {
  // The shell is given a C string: a NUL byte (which no file name can hold)
  // would cut the line short into another command, so such a line is not
  // run at all.
  if (command_line.find('\0') != std::string_view::npos) return kCommandNotStarted;
  std::vector<std::string> environment = command_environment(environ, companion_directory(), extra);
  std::vector<char*> envp;
  for (auto& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  // As system() does: we ignore the keyboard's signals while the command
  // runs, and the command gets them as we had them before (the default,
  // unless we were started with them ignored).
  struct sigaction ignore {}, old_int {}, old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  // Ctrl-Z is the command's to handle: we stop and go on with it, and
  // leave the terminal alone meanwhile.
  struct sigaction stop_default {}, old_stop {};
  stop_default.sa_handler = SIG_DFL;
  sigemptyset(&stop_default.sa_mask);
  sigaction(SIGTSTP, &stop_default, &old_stop);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  if (old_int.sa_handler != SIG_IGN) sigaddset(&defaults, SIGINT);
  if (old_quit.sa_handler != SIG_IGN) sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // SIGTERM and SIGHUP wait until the shell is known as the running
  // command, so their handler cannot miss a shell that has just started;
  // the shell gets the signal mask as it was.
  sigset_t ending, previous_mask;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGHUP);
  sigprocmask(SIG_BLOCK, &ending, &previous_mask);
  posix_spawnattr_setsigmask(&attributes, &previous_mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::string line(command_line);
  char shell[] = "/bin/sh";
  char dash_c[] = "-c";
  char* argv[] = {shell, dash_c, line.data(), nullptr};
  pid_t child = 0;
  int spawned = posix_spawn(&child, shell, nullptr, &attributes, argv, envp.data());
  posix_spawnattr_destroy(&attributes);

  // posix_spawn fails when the shell itself cannot be started (it reports a
  // failed exec too); what the shell then makes of the line, and its exit
  // status, are its own matter.
  int result = kCommandNotStarted;
  if (spawned == 0) running_command = child;
  sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
  if (spawned == 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    running_command = 0;
    result = kCommandRan;
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  sigaction(SIGTSTP, &old_stop, nullptr);
  return result;
}

bool end_running_command(int signal_number) {
  const pid_t child = running_command;
  if (child <= 0) return true;
  const int saved_errno = errno;
  const bool leads_group = getpgrp() == getpid();
  if (leads_group) {
    // The group is this program and what it started: the signal goes to
    // all of them but this program, which ends by it afterwards.
    signal(signal_number, SIG_IGN);
    kill(0, signal_number);
  } else {
    kill(child, signal_number);
  }
  const timespec step{0, kCommandGraceStepMs * 1000000L};
  bool ended = false;
  for (int waited = 0; waited < kCommandGraceMs && !ended; waited += kCommandGraceStepMs) {
    pid_t got = waitpid(child, nullptr, WNOHANG);
    ended = got == child || (got < 0 && errno != EINTR);
    if (!ended) nanosleep(&step, nullptr);
  }
  if (ended) {
    running_command = 0;
    // A program that the shell started just as the signal went out (the
    // shell was between starting it and taking the signal) missed it and
    // would outlive the shell: the group gets the signal once more.
    if (leads_group) kill(0, signal_number);
  }
  errno = saved_errno;
  return ended;
}

void kill_running_command() {
  const pid_t child = running_command;
  if (child <= 0) return;
  // A program that the shell started and that ignores the signal would
  // outlive the shell: the whole group goes.
  if (getpgrp() == getpid()) kill(0, SIGKILL);
  kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  running_command = 0;
}

}  // namespace gearfray
