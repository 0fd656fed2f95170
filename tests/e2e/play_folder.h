// A fresh temporary folder for one end-to-end test, removed afterwards.
#ifndef GEARFRAY_TESTS_E2E_PLAY_FOLDER_H
#define GEARFRAY_TESTS_E2E_PLAY_FOLDER_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace gearfray::e2e {

class PlayFolder {
 public:
  PlayFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gearfray-e2e-XXXXXX").string();
    // mkdtemp replaces the XXXXXX with unique characters in place and creates the directory, so
    // each test gets its own folder.
    path_ = mkdtemp(pattern.data());
  }
  // Removes the folder with everything the test or the program left in it.
  ~PlayFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  void put(const std::string& name, const std::string& text) const {
    std::ofstream(path_ + "/" + name) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream file(path_ + "/" + name);
    std::stringstream text;
    // A file that cannot be opened inserts nothing, so its text reads as an empty string.
    text << file.rdbuf();
    return text.str();
  }

 private:
  std::string path_;
};

}  // namespace gearfray::e2e

#endif
