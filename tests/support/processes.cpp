/*
 * Counts the live processes of one process group by reading each process's stat line under /proc,
 * and polls that count until it reaches zero or time runs out.
 */
#include "tests/support/processes.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace gearfray {

int live_processes_in_group(pid_t group) {
  int live = 0;
  std::error_code error;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    // Only all-digit entries of /proc are processes; entries such as "self" are skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    std::getline(stat, text);
    // The command name, in parentheses, may hold blanks: the fields
    // that follow are counted from its closing parenthesis.
    const std::size_t end_of_name = text.rfind(')');
    // A process that ended between listing and reading gives an empty line and is skipped.
    if (end_of_name == std::string::npos) continue;
    std::istringstream fields(text.substr(end_of_name + 1));
    char state = 0;
    int parent = 0, process_group = 0;
    // After the name come the state, the parent id and the process group id. A process in state
    // 'Z' is not counted.
    if (fields >> state >> parent >> process_group && process_group == group && state != 'Z') ++live;
  }
  return live;
}

bool nothing_left_running(pid_t group) {
  // 100 checks 20 ms apart give about two seconds before giving up.
  for (int i = 0; i < 100; ++i) {
    if (live_processes_in_group(group) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace gearfray
