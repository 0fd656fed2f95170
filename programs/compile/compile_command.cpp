#include "programs/compile/compile_command.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <vector>

#include "files/ordinary_file.h"
#include "files/shown_text.h"
#include "lang/compiler.h"
#include "machine/folder.h"
#include "machine/rac_format.h"
#include "programs/compile/suggestion.h"

namespace gearfray::robots {
namespace {

namespace fs = std::filesystem;

// Never through a symbolic link, and never left half written.
bool write_file(const std::string& name, const void* data, std::size_t size) {
  return files::write_file(name, std::string_view(static_cast<const char*>(data), size));
}

// A link to a file in another folder: the file is not in this folder.
bool leads_out_of_folder(const std::string& name) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(name, error))) return false;
  const fs::path target = fs::canonical(name, error);
  if (error) return true;
  const fs::path here = fs::canonical(".", error);
  return error || target.parent_path() != here;
}

bool write_listing(const std::string& text) {
  if (write_file(kListingFile, text.data(), text.size())) return true;
  std::fprintf(stderr, "gearfray compile: cannot write %s\n%s", kListingFile, text.c_str());
  return false;
}

int finish(int status, const std::string& listing) {
  return write_listing(listing) ? status : kCompileFailure;
}

// Writes the compiled robot through a temporary file, so that a failed
// write never leaves a half-written robot under the real name.
bool replace_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::string temporary = name + ".new";
  if (!write_file(temporary, bytes.data(), bytes.size())) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  std::error_code error;
  fs::rename(temporary, name, error);
  if (error) fs::remove(temporary, error);
  return !error;
}

// The misspelled name of an error about a name the compiler does not
// know ("there is no variable named 'spede'"), or "".
std::string unknown_name(const std::string& message) {
  for (std::string_view lead : {"named '", "no function '"}) {
    const std::size_t start = message.find(lead);
    if (start == std::string::npos) continue;
    const std::size_t from = start + lead.size();
    const std::size_t end = message.find('\'', from);
    if (end != std::string::npos) return message.substr(from, end - from);
  }
  constexpr std::string_view kNeither = "' is neither a word of the language";
  const std::size_t end = message.find(kNeither);
  if (message.rfind('\'', 0) == 0 && end != std::string::npos) return message.substr(1, end - 1);
  return "";
}

}  // namespace

std::string robot_name(std::string_view argument) {
  std::string robot(argument);
  while (!robot.empty() && robot.back() == ' ') robot.pop_back();
  if (robot.size() > 4 && same_letters(robot.substr(robot.size() - 4), ".rbc"))
    robot.resize(robot.size() - 4);
  return robot;
}

bool usable_robot_name(std::string_view robot) {
  return !robot.empty() && robot.find('/') == std::string::npos &&
         robot.find('\0') == std::string::npos && robot != "." && robot != "..";
}

std::string terminal_diagnostics(const CompileResult& result,
                                 const std::vector<std::string>& sources) {
  std::vector<std::string> candidates;
  for (const std::string& text : sources) {
    for (std::string& name : declared_names(text)) candidates.push_back(std::move(name));
  }
  for (std::string& word : language_words()) candidates.push_back(std::move(word));

  std::string text;
  for (const Diagnostic& d : result.errors) {
    const std::string place =
        d.file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": ";
    text += place + "error: " + d.message + "\n";
    // The line as written, UTF-8 characters and tabs kept, and the caret
    // under the character of the column, however many bytes and columns
    // the characters before it take.
    std::string shown = shown_text(d.written_line);
    while (!shown.empty() && (shown.back() == ' ' || shown.back() == '\t')) shown.pop_back();
    text += " " + shown + "\n";
    const std::size_t before = std::min<std::size_t>(d.column > 0 ? d.column - 1 : 0, d.written_line.size());
    text += " " + shown_blanks(std::string_view(d.written_line).substr(0, before)) + "^\n";
    const std::string name = unknown_name(d.message);
    if (name.empty()) continue;
    if (const std::optional<std::string> meant = closest_name(name, candidates))
      text += place + "note: did you mean '" + *meant + "'?\n";
  }
  if (result.stopped_early) text += "(the compiler stopped after " + std::to_string(kMaxErrors) + " errors)\n";
  return text;
}

int compile_command(std::string_view argument, std::FILE* diagnostics) {
  const std::string robot = robot_name(argument);
  if (!usable_robot_name(robot))
    return finish(kCompileUsage,
                  "Give the name of a robot in this folder, like: compile TANK\n");

  const std::string wanted = robot + ".RBC";
  const std::optional<std::string> source_name = find_file_any_case(wanted);
  std::optional<std::string> source;
  if (source_name) source = read_file(*source_name, kMaxSourceBytes);
  if (!source) {
    if (diagnostics)
      std::fprintf(diagnostics, "gearfray compile: cannot find the robot source %s in this folder\n",
                   wanted.c_str());
    return finish(kCompileErrors, "Cannot find the robot source " + wanted + " in this folder.\n");
  }

  // The sources are kept for the terminal's messages only when there is a
  // terminal to tell them to.
  std::vector<std::string> sources;
  if (diagnostics) sources.push_back(*source);
  const IncludeLoader loader = [&sources, diagnostics](const std::string& name) -> std::optional<IncludeFile> {
    const std::optional<std::string> found = find_file_any_case(name);
    if (!found) return std::nullopt;
    if (leads_out_of_folder(*found)) return IncludeFile{*found, {}, true};
    std::optional<std::string> text = read_file(*found, kMaxSourceBytes);
    if (!text) return std::nullopt;
    if (diagnostics) sources.push_back(*text);
    return IncludeFile{*found, std::move(*text)};
  };
  CompileResult result = compile_source(robot, *source_name, *source, loader);
  source.reset();
  const std::string output =
      find_file_any_case(robot + ".rac").value_or(robot + ".rac");
  if (!result.program) {
    if (diagnostics) std::fputs(terminal_diagnostics(result, sources).c_str(), diagnostics);
    return finish(kCompileErrors, error_listing(result, output));
  }

  // A failure of the compiler's own is told on the terminal too.
  const auto fail = [diagnostics](const std::string& message) {
    if (diagnostics) std::fprintf(diagnostics, "gearfray compile: %s", message.c_str());
    return finish(kCompileFailure, message);
  };
  const std::vector<std::uint8_t> bytes = write_rac(*result.program);
  // The check below loads a second copy of the program: the first goes
  // before it, so that the two are never held at once.
  const std::string listing = success_listing(*source_name, *result.program, output, bytes.size());
  result.program.reset();
  if (const LoadResult check = load_rac(bytes); !check)
    return fail("The compiler made a robot that the machine refuses (" + check.error + "); " +
                output + " was not written. Please report this.\n");
  if (!replace_file(output, bytes)) return fail("Cannot write " + output + " in this folder.\n");
  return finish(kCompiled, listing);
}

}  // namespace gearfray::robots
