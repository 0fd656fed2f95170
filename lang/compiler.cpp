#include "lang/compiler.h"

#include <string>

#include "lang/emitter.h"
#include "lang/includes.h"
#include "lang/parser.h"
#include "lang/scopes.h"
#include "lang/sources.h"
#include "lang/token_stream.h"

namespace gearfray::robots {

// Reads the source and its includes into one token stream, finds the
// functions, parses and emits every function, and links them when no
// error was found.
CompileResult compile_source(std::string_view robot_name, std::string_view file_name,
                             std::string_view text, const IncludeLoader& loader) {
  CompileResult result;
  Sources sources;
  Scopes scopes(sources);
  TokenStream tokens;
  try {
    const std::uint32_t main_file = sources.add_file(std::string(file_name), text);
    if (text.size() > kMaxSourceBytes) {
      sources.report_at(main_file, 1, 1, "this file is too big: a robot source may hold at most " +
                                             std::to_string(kMaxSourceBytes / 1024) + " KB");
    } else {
      read_tokens(main_file, sources, loader, tokens);
      scopes.find_functions(tokens);
      Parser(sources, scopes, tokens).program();
      tokens.release();
    }
  } catch (const TooManyErrors&) {
    result.stopped_early = true;
  }
  result.errors = sources.take_errors();
  if (result.errors.empty()) result.program = link(std::string(robot_name), scopes, sources);
  if (result.program) check_code_limits(result, sources);
  return result;
}

}  // namespace gearfray::robots
