// generate_syntax FOLDER: writes the editor syntax files of the robot
// language below FOLDER (nano/, vim/syntax/, vim/ftdetect/). Run by the
// build, so the files follow the compiler's lists.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "programs/syntax/syntax_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: generate_syntax FOLDER\n";
    return 2;
  }
  namespace fs = std::filesystem;
  for (const auto& file : gearfray::syntax::syntax_files(gearfray::syntax::compiler_words())) {
    const fs::path path = fs::path(argv[1]) / file.path;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << file.text;
    out.close();
    if (!out) {
      std::cerr << "generate_syntax: cannot write " << path.string() << "\n";
      return 1;
    }
  }
  return 0;
}
