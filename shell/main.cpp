// The gearfray program: without arguments the game (the real platform,
// then the hub); with a command, the companion program of that name run in
// its place.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/sound_sink.h"
#include "cli/options.h"
#include "platform/command_processor.h"
#include "platform/posix_platform.h"
#include "shell/front_door.h"
#include "shell/gearfray.h"
#include "shell/play_folder.h"
#include "sound/sound_output.h"

extern char** environ;

namespace {

using gearfray::FrontDoorAction;

// The sound device that GEARFRAY_SOUND chooses. The hub ends by exit(),
// which destroys nothing of play(): its files are completed and its thread
// stopped at exit.
gearfray::SoundDevice sound_device;

void close_sound() { sound_device.close(); }

int play() {
  std::string error;
  const char* sound = std::getenv("GEARFRAY_SOUND");
  if (!gearfray::configure_sound(sound ? sound : "", sound_device, error)) {
    std::fprintf(stderr, "gearfray: GEARFRAY_SOUND: %s\n", error.c_str());
    return 2;
  }
  std::atexit(close_sound);
  auto real = gearfray::PosixPlatform::create(error);
  if (!real) {
    std::fprintf(stderr, "gearfray: %s\n", error.c_str());
    return 2;
  }
  // The effects go straight to the device and pause as the hub pauses;
  // every pause of the hub, the screen's too, is time on the sound's clock.
  real->after_each_pause([](int milliseconds) { sound_device.paused(milliseconds); });
  gearfray::SoundOutput output(sound_device, [&real](int milliseconds) { real->pause_ms(milliseconds); });
  gearfray::set_sound_hardware(&output);
  gearfray::gearfray_main(*real, *real, *real, *real);
}

// A warning to say again as the program ends; null when there is none.
const std::string* repeated_warning = nullptr;

void repeat_warning() {
  if (repeated_warning != nullptr) std::fputs(repeated_warning->c_str(), stderr);
}

// Runs the companion program in place of this one.
int run(const FrontDoorAction& action) {
  const std::string folder = gearfray::companion_directory();
  if (folder.empty()) {
    std::fprintf(stderr,
                 "%s: cannot find the game's programs (set GEARFRAY_TOOLS to their "
                 "folder)\n", action.shown_name.c_str());
    return gearfray::cli::kFailed;
  }
  const std::string program = folder + "/" + action.program;
  std::vector<std::string> words = {action.shown_name};
  words.insert(words.end(), action.arguments.begin(), action.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  std::fprintf(stderr, "%s: cannot run %s: %s\n", action.shown_name.c_str(), program.c_str(),
               std::strerror(errno));
  return gearfray::cli::kFailed;
}

// `gearfray play`: makes the play folder ready, then plays there.
int play_in_folder() {
  const gearfray::PlayFolderPlan plan =
      gearfray::plan_play_folder(std::getenv("GEARFRAY_PLAY"), std::getenv("HOME"),
                                 gearfray::game_data_directory(), gearfray::companion_directory());
  if (!plan.problem.empty()) {
    std::fprintf(stderr, "gearfray play: %s\n", plan.problem.c_str());
    return gearfray::cli::kFailed;
  }
  std::vector<std::string> words = gearfray::preparation_command(plan);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  int status = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
      waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "gearfray play: cannot prepare the play folder %s\n", plan.folder.c_str());
    return gearfray::cli::kFailed;
  }
  if (chdir(plan.folder.c_str()) != 0) {
    std::fprintf(stderr, "gearfray play: cannot go to %s: %s\n", plan.folder.c_str(),
                 std::strerror(errno));
    return gearfray::cli::kFailed;
  }
  return play();
}

}  // namespace

int main(int argc, char** argv) {
  // Only the hub's own command lines carry the hub's mark; a mark that
  // reached this program is not for the command typed here.
  unsetenv(gearfray::cli::kHubVariable);
  std::string tools_warning;
  gearfray::companion_directory(&tools_warning);
  const FrontDoorAction action = gearfray::front_door(std::vector<std::string>(argv + 1, argv + argc));
  if (!tools_warning.empty()) {
    std::fprintf(stderr, "gearfray: %s\n", tools_warning.c_str());
    // The game's title wipes the screen: said again once the game has
    // ended (it ends by exit()), where it stays to be read.
    if (action.kind == FrontDoorAction::Kind::kPlay || action.kind == FrontDoorAction::Kind::kPlayInFolder) {
      repeated_warning = new std::string("gearfray: " + tools_warning + "\n");
      std::atexit(repeat_warning);
    }
  }
  switch (action.kind) {
    case FrontDoorAction::Kind::kPlay:
      return play();
    case FrontDoorAction::Kind::kRun:
      return run(action);
    case FrontDoorAction::Kind::kPlayInFolder:
      return play_in_folder();
    case FrontDoorAction::Kind::kExit:
      break;
  }
  std::fputs(action.out.c_str(), stdout);
  std::fputs(action.err.c_str(), stderr);
  return action.status;
}
