// `gearfray play`: the play folder, made ready with the sample robots of the
// installed game, and the game started there.
#ifndef GEARFRAY_SHELL_PLAY_FOLDER_H
#define GEARFRAY_SHELL_PLAY_FOLDER_H

#include <string>
#include <vector>

namespace gearfray {

// What preparing the play folder takes, found from the game's own place.
struct PlayFolderPlan {
  std::string folder;                // where the game is played
  std::string script;                // prepare-play-folder.sh
  std::vector<std::string> samples;  // the folders of sample robots there are
  std::string compile;               // the robot compiler
  std::string problem;               // non-empty: what is missing
};

// `play` and `home` are $GEARFRAY_PLAY and $HOME (null when unset): the
// folder is the first when it is set and not empty, else home's
// gearfray-play. `data` is the game's share/gearfray folder, `tools` the
// folder of its companion programs (empty: not found).
PlayFolderPlan plan_play_folder(const char* play, const char* home, const std::string& data,
                                const std::string& tools);

// The game's share/gearfray folder, found from the running program.
std::string game_data_directory();

// The command line that prepares the folder:
// bash SCRIPT FOLDER SAMPLES COMPILE [SAMPLES...].
std::vector<std::string> preparation_command(const PlayFolderPlan& plan);

}  // namespace gearfray

#endif
