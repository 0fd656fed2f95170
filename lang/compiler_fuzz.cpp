// Fuzz target: the robot compiler on arbitrary source text. The input is the
// robot's source; after each NUL byte stands one include file, its name on
// the first line and its text after it, found by the compiler in memory
// (whatever the letter case), so nothing outside the input is ever read.
// The compiler must end with a program or errors, never crash or hang; its
// listing must be complete; and a program it makes must pass the loader
// and run on the machine.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/robot_run.h"
#include "lang/compiler.h"
#include "machine/rac_format.h"

namespace gearfray::robots {
namespace {

using fuzz::require;

bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace
}  // namespace gearfray::robots

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gearfray::robots;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t end = input.find('\0', start);
    pieces.push_back(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::vector<IncludeFile> includes;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const std::size_t line_end = pieces[i].find('\n');
    includes.push_back({pieces[i].substr(0, line_end),
                        line_end == std::string::npos ? "" : pieces[i].substr(line_end + 1)});
  }
  IncludeLoader loader = [&includes](const std::string& name) -> std::optional<IncludeFile> {
    for (const IncludeFile& file : includes) {
      if (same_name(file.name, name)) return file;
    }
    return std::nullopt;
  };

  const CompileResult result = compile_source("FUZZ", "FUZZ.RBC", pieces[0], loader);
  if (!result.program) {
    require(!result.errors.empty(), "a refused source has errors");
    require(result.errors.size() <= kMaxErrors, "at most kMaxErrors errors");
    require(!result.stopped_early || result.errors.size() == kMaxErrors,
            "stopping early means kMaxErrors errors");
    const std::string listing = error_listing(result, "FUZZ.rac");
    for (const Diagnostic& error : result.errors) {
      require(!error.message.empty(), "every error says what is wrong");
      require(listing.find(error.message) != std::string::npos, "the listing shows every error",
              error.message);
    }
    return 0;
  }
  require(result.errors.empty(), "a compiled program has no errors");
  const std::vector<std::uint8_t> bytes = write_rac(*result.program);
  require(!success_listing("FUZZ.RBC", *result.program, "FUZZ.rac", bytes.size()).empty(),
          "a compile has a listing");
  LoadResult loaded = load_rac(bytes);
  require(static_cast<bool>(loaded), "the loader accepts what the compiler writes", loaded.error);
  gearfray::fuzz::run_robot(loaded.program, size);
  return 0;
}
