// The texts of ERROR.TXT, which the hub shows on its 80-column screen.
#include <algorithm>

#include "robots/compiler.h"

namespace gearfray::robots {
namespace {

// Source lines are shown cut to this width, around the caret.
constexpr std::size_t kShownWidth = kListedLineChars;
constexpr std::string_view kIndent = "  ";

}  // namespace

// Each diagnostic gives a header line, its source line cut to kShownWidth bytes, and a caret line;
// columns are 1-based and column 0 is placed as column 1. When the caret index reaches the width
// W, the window starts W/2 before it, so the caret stands at offset W/2 in the shown text.
std::string error_listing(const CompileResult& result, std::string_view output_name) {
  std::string text;
  for (const Diagnostic& d : result.errors) {
    text += d.file + " line " + std::to_string(d.line) + " column " + std::to_string(d.column) +
            ": " + d.message + "\n";
    std::size_t caret = d.column > 0 ? d.column - 1 : 0;
    std::size_t first = 0;
    if (caret >= kShownWidth) first = caret - kShownWidth / 2;
    std::string shown = first < d.source_line.size() ? d.source_line.substr(first, kShownWidth)
                                                     : std::string();
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    text += std::string(kIndent) + shown + "\n";
    text += std::string(kIndent) + std::string(caret - first, ' ') + "^\n";
  }
  const std::size_t n = result.errors.size();
  // The count line is written even with no diagnostics, reading "0 errors".
  text += std::to_string(n) + (n == 1 ? " error" : " errors");
  if (result.stopped_early) text += " (the compiler stopped there)";
  text += "; " + std::string(output_name) + " was not written.\n";
  return text;
}

// Instruction and global cell counts come from the program as given; output_bytes is whatever the
// caller reports.
std::string success_listing(std::string_view source_name, const Program& program,
                            std::string_view output_name, std::size_t output_bytes) {
  return std::string(source_name) + " compiled without errors: " +
         std::to_string(program.code.size()) + " instructions, " +
         std::to_string(program.global_cells) + " global cells; " + std::string(output_name) +
         " written (" + std::to_string(output_bytes) + " bytes).\n";
}

}  // namespace gearfray::robots
