#include "platform/command_processor.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/platform.h"

extern char** environ;

namespace gearfray {

namespace {

#ifndef GEARFRAY_TOOLS_RELATIVE
#define GEARFRAY_TOOLS_RELATIVE "../libexec/gearfray"
#endif

// The environment of the command: ours, with `tools` first on PATH.
std::vector<std::string> command_environment(const std::string& tools) {
  std::vector<std::string> environment;
  bool path_set = false;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string variable(*entry);
    if (!tools.empty() && variable.rfind("PATH=", 0) == 0) {
      variable = "PATH=" + tools + ":" + variable.substr(5);
      path_set = true;
    }
    environment.push_back(std::move(variable));
  }
  if (!tools.empty() && !path_set) environment.push_back("PATH=" + tools + ":/usr/bin:/bin");
  return environment;
}

}  // namespace

std::string companion_directory() {
  if (const char* chosen = std::getenv("GEARFRAY_TOOLS")) return chosen;
  char self[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "";
  std::string path(self, static_cast<std::size_t>(length));
  path.erase(path.rfind('/') + 1);
  path += GEARFRAY_TOOLS_RELATIVE;
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "";
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? resolved : path;
}

int run_through_shell(std::string_view command_line) {
  std::vector<std::string> environment = command_environment(companion_directory());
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

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  if (old_int.sa_handler != SIG_IGN) sigaddset(&defaults, SIGINT);
  if (old_quit.sa_handler != SIG_IGN) sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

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
  if (spawned == 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result = kCommandRan;
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  return result;
}

}  // namespace gearfray
