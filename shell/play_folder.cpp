/*
 * Works out what `gearfray play` needs: the play folder from the environment, the script and
 * sample folders under the data folder, and an executable compiler among the companion programs.
 * plan_play_folder stops at the first missing piece and names it in problem; preparation_command
 * needs a plan without a problem, since it reads the first sample folder.
 */
#include "shell/play_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#ifndef GEARFRAY_DATA_RELATIVE
#error "build with GEARFRAY_DATA_RELATIVE, the way from the hub's folder to share/gearfray"
#endif

namespace gearfray {

namespace {

// An empty path is refused before stat is called.
bool is_directory(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_file(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

PlayFolderPlan plan_play_folder(const char* play, const char* home, const std::string& data,
                                const std::string& tools) {
  PlayFolderPlan plan;
  // An empty variable counts as unset, so "" falls through to HOME.
  if (play != nullptr && *play != '\0') {
    plan.folder = play;
  } else if (home != nullptr && *home != '\0') {
    plan.folder = std::string(home) + "/gearfray-play";
  } else {
    plan.problem = "neither GEARFRAY_PLAY nor HOME is set: set GEARFRAY_PLAY to the play folder";
    return plan;
  }
  // The script path is filled in first so the message can show where it was looked for.
  plan.script = data + "/prepare-play-folder.sh";
  if (data.empty() || !is_file(plan.script)) {
    plan.problem = "cannot find the game's sample robots (" + plan.script + ")";
    return plan;
  }
  // The samples, then the ladder of robots to beat one by one.
  for (const char* set : {"samples", "ladder"}) {
    if (is_directory(data + "/" + set)) plan.samples.push_back(data + "/" + set);
  }
  if (plan.samples.empty()) {
    plan.problem = "cannot find the game's sample robots (" + data + "/samples)";
    return plan;
  }
  plan.compile = tools + "/compile";
  if (tools.empty() || access(plan.compile.c_str(), X_OK) != 0) {
    plan.problem = "cannot find the game's programs (set GEARFRAY_TOOLS to their folder)";
  }
  return plan;
}

std::string game_data_directory() {
  char self[PATH_MAX];
  // readlink does not terminate the name, so the length it returns builds the string.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "";
  std::string executable(self, static_cast<std::size_t>(length));
  executable.erase(executable.rfind('/') + 1);
  const std::string data = executable + GEARFRAY_DATA_RELATIVE;
  char resolved[PATH_MAX];
  // A data folder that does not exist makes realpath fail, giving "".
  return realpath(data.c_str(), resolved) ? resolved : "";
}

std::vector<std::string> preparation_command(const PlayFolderPlan& plan) {
  std::vector<std::string> words = {"bash", plan.script, plan.folder, plan.samples.front(),
                                    plan.compile};
  words.insert(words.end(), plan.samples.begin() + 1, plan.samples.end());
  return words;
}

}  // namespace gearfray
