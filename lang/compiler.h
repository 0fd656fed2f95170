// The robot compiler: robot source text (and the include files it names)
// in, a Program or a list of errors out. It never throws and never reads a
// file itself: include files come through the IncludeLoader, which the
// `compile` program points at the current directory.
#ifndef GEARFRAY_LANG_COMPILER_H
#define GEARFRAY_LANG_COMPILER_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/program.h"

namespace gearfray::robots {

// The compiler stops after this many errors: a listing of this length still
// fits on the hub's 80 by 25 screen.
inline constexpr std::size_t kMaxErrors = 5;
// Source files larger than this are refused.
inline constexpr std::size_t kMaxSourceBytes = 1u << 20;
// All the source of one robot, its include files counted, is at most this.
inline constexpr std::size_t kMaxTotalSourceBytes = 4u << 20;
// Includes nested inside includes, blocks nested inside blocks, and
// brackets nested inside expressions are limited to these depths.
inline constexpr int kMaxIncludeDepth = 16;
inline constexpr int kMaxNesting = 64;
// The largest array, and the most local cells of one function.
inline constexpr Cell kMaxArrayCells = 4096;
inline constexpr std::uint32_t kMaxLocalCells = 4096;
// The error listing shows a source line in this many columns, which fit the
// hub's 80-column screen; of a longer line it shows the part around the
// error. Lines of any length compile.
inline constexpr std::size_t kListedLineChars = 76;

struct IncludeFile {
  std::string name;  // the file's name as it stands in the directory
  std::string text;
  // A link that leads out of the folder: refused as a name with a folder
  // in it is, and `text` is not read.
  bool outside_folder = false;
};
// Finds an include file by the name the source gives (already checked to
// be a plain file name ending in .RIN), or nothing when there is none.
using IncludeLoader = std::function<std::optional<IncludeFile>(const std::string& name)>;

struct Diagnostic {
  std::string file;
  std::uint32_t line = 1;
  std::uint32_t column = 1;
  std::string message;
  std::string source_line;  // the line as written, tabs shown as blanks
  std::string written_line;  // the line byte for byte, without its line end
};

struct CompileResult {
  std::optional<Program> program;  // only when there are no errors
  std::vector<Diagnostic> errors;
  bool stopped_early = false;  // kMaxErrors were reached
};

// Compiles the robot `robot_name` whose source is `text`, read from the
// file `file_name`.
CompileResult compile_source(std::string_view robot_name, std::string_view file_name,
                             std::string_view text, const IncludeLoader& loader);

// What ERROR.TXT holds after a failed compile: each error with its place,
// the source line and a caret under the place, then the count.
std::string error_listing(const CompileResult& result, std::string_view output_name);
// The one line of ERROR.TXT after a successful compile.
std::string success_listing(std::string_view source_name, const Program& program,
                            std::string_view output_name, std::size_t output_bytes);

}  // namespace gearfray::robots

#endif
