// A fresh temporary folder that is the current directory for one test,
// removed with everything in it afterwards.
#ifndef GEARFRAY_FILES_TEST_FOLDER_H
#define GEARFRAY_FILES_TEST_FOLDER_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace gearfray::files {

// Construct it at the start of a test; relative paths then resolve inside the folder until the
// destructor runs.
class TestFolder {
 public:
  TestFolder() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "gearfray-files-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in the string's own buffer. On failure the constructor
    // throws before the current directory has changed.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~TestFolder() {
    std::error_code ignored;
    // The error_code overloads keep the destructor from throwing. The old directory is restored
    // first so remove_all does not remove the folder the process stands in.
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  void put(const std::string& name, const std::string& text = "") const {
    // Binary mode writes the text byte for byte, without line-end conversion.
    std::ofstream(path_ + "/" + name, std::ios::binary) << text;
  }
  std::optional<std::string> get(const std::string& name) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    // Returns nullopt only when the file cannot be opened; an existing empty file gives an empty
    // string.
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path previous_;
  std::string path_;
};

}  // namespace gearfray::files

#endif
