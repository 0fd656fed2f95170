// Helpers for the tests of the robot language: compile a source, take it
// through the .rac file and the checking loader, and run it.
#ifndef GEARFRAY_LANG_TEST_SUPPORT_H
#define GEARFRAY_LANG_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "lang/compiler.h"
#include "machine/machine.h"
#include "machine/rac_format.h"

namespace gearfray::robots::testing {

// Include files kept in memory, found whatever the letter case of the name.
inline IncludeLoader memory_includes(std::map<std::string, std::string> files) {
  return [files = std::move(files)](const std::string& name) -> std::optional<IncludeFile> {
    for (const auto& [file, text] : files) {
      if (file.size() != name.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < name.size(); ++i)
        same = same && std::tolower(static_cast<unsigned char>(file[i])) ==
                           std::tolower(static_cast<unsigned char>(name[i]));
      if (same) return IncludeFile{file, text};
    }
    return std::nullopt;
  };
}

inline CompileResult compile_text(const std::string& source,
                                  const IncludeLoader& loader = memory_includes({})) {
  return compile_source("TEST", "TEST.RBC", source, loader);
}

// The compiled, written, reloaded program; fails the test on any error.
inline std::shared_ptr<const Program> build(const std::string& source,
                                            const IncludeLoader& loader = memory_includes({})) {
  const CompileResult result = compile_text(source, loader);
  if (!result.program) {
    ADD_FAILURE() << "does not compile:\n" << error_listing(result, "TEST.rac") << source;
    return nullptr;
  }
  LoadResult loaded = load_rac(write_rac(*result.program));
  if (!loaded) ADD_FAILURE() << "refused by the loader: " << loaded.error << "\n" << source;
  return loaded.program;
}

// The same, written in the .rac layout of `version` and reloaded.
inline std::shared_ptr<const Program> build_version(const std::string& source, std::uint16_t version,
                                                    const IncludeLoader& loader = memory_includes({})) {
  const CompileResult result = compile_text(source, loader);
  if (!result.program) {
    ADD_FAILURE() << "does not compile:\n" << error_listing(result, "TEST.rac") << source;
    return nullptr;
  }
  LoadResult loaded = load_rac(write_rac_version(*result.program, version));
  if (!loaded) ADD_FAILURE() << "refused by the loader: " << loaded.error << "\n" << source;
  return loaded.program;
}

// The cell of the global `name`.
inline std::uint32_t global_cell(const Program& program, const std::string& name) {
  for (const GlobalSymbol& g : program.globals) {
    if (g.name == name) return g.cell;
  }
  ADD_FAILURE() << "no global named " << name;
  return 0;
}

// The whole of a file that a test reads (a sample, the guide).
inline std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A temporary directory, made current for the life of the object.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    old_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "robots-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    std::filesystem::current_path(path_);
  }
  ~TemporaryDirectory() {
    std::filesystem::current_path(old_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  void put(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
  }
  std::optional<std::string> get(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

 private:
  std::filesystem::path old_;
  std::filesystem::path path_;
};

// The dispatch that this test program's robots run on: the switch
// dispatch when GEARFRAY_ROBOT_DISPATCH=switch asks for it (ctest runs the
// machine's tests once more so), else the machine's default.
inline Dispatch dispatch_under_test() {
  const char* wanted = std::getenv("GEARFRAY_ROBOT_DISPATCH");
  return wanted && std::string(wanted) == "switch" ? Dispatch::kSwitch : default_dispatch();
}

}  // namespace gearfray::robots::testing

#endif
