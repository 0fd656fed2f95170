/*
 * Runs one compile. It trims and checks the robot name, finds the .RBC source in any letter case,
 * and compiles it with an include loader that refuses links leading out of this folder. It then
 * serialises the program, reloads the bytes as a check, and writes the .rac through a temporary
 * file. Every return passes through finish, which writes ERROR.TXT with the listing. If that write
 * fails, finish prints the listing to standard error and returns kCompileFailure.
 */
#include "robots/compile_command.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <vector>

#include "files/ordinary_file.h"
#include "robots/compiler.h"
#include "robots/folder.h"
#include "robots/rac_format.h"

namespace gearfray::robots {
namespace {

namespace fs = std::filesystem;

// Never through a symbolic link, and never left half written.
bool write_file(const std::string& name, const void* data, std::size_t size) {
  return files::write_file(name, std::string_view(static_cast<const char*>(data), size));
}

// A link to a file in another folder: the file is not in this folder.
bool leads_out_of_folder(const std::string& name) {
  // The error_code overloads report failures instead of throwing. A name whose status cannot be
  // read counts as no link, and a link that cannot be resolved counts as leading out.
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(name, error))) return false;
  const fs::path target = fs::canonical(name, error);
  if (error) return true;
  const fs::path here = fs::canonical(".", error);
  // A link passes only when its resolved target's folder is the resolved current folder.
  return error || target.parent_path() != here;
}

bool write_listing(const std::string& text) {
  if (write_file(kListingFile, text.data(), text.size())) return true;
  std::fprintf(stderr, "compile: cannot write %s\n%s", kListingFile, text.c_str());
  return false;
}

int finish(int status, const std::string& listing) {
  return write_listing(listing) ? status : kCompileFailure;
}

// Writes the compiled robot through a temporary file, so that a failed
// write never leaves a half-written robot under the real name.
bool replace_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  // On a failed write the partial temporary file is removed, and the real name is never touched.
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

}  // namespace

int compile_command(std::string_view argument) {
  std::string robot(argument);
  while (!robot.empty() && robot.back() == ' ') robot.pop_back();
  if (robot.size() > 4 && same_letters(robot.substr(robot.size() - 4), ".rbc"))
    robot.resize(robot.size() - 4);
  // Refusing '/', NUL, "." and ".." keeps the name a single entry in this folder.
  const bool usable = !robot.empty() && robot.find('/') == std::string::npos &&
                      robot.find('\0') == std::string::npos && robot != "." && robot != "..";
  if (!usable)
    return finish(kCompileUsage,
                  "Give the name of a robot in this folder, like: compile TANK\n");

  const std::string wanted = robot + ".RBC";
  const std::optional<std::string> source_name = find_file_any_case(wanted);
  std::optional<std::string> source;
  // A missing file and an unreadable or oversized one both end as kCompileErrors.
  if (source_name) source = read_file(*source_name, kMaxSourceBytes);
  if (!source)
    return finish(kCompileErrors, "Cannot find the robot source " + wanted + " in this folder.\n");

  const IncludeLoader loader = [](const std::string& name) -> std::optional<IncludeFile> {
    const std::optional<std::string> found = find_file_any_case(name);
    if (!found) return std::nullopt;
    // An include that leads out of the folder is returned with its name, empty text and its third
    // member set, and its file is never read.
    if (leads_out_of_folder(*found)) return IncludeFile{*found, {}, true};
    std::optional<std::string> text = read_file(*found, kMaxSourceBytes);
    if (!text) return std::nullopt;
    return IncludeFile{*found, std::move(*text)};
  };
  CompileResult result = compile_source(robot, *source_name, *source, loader);
  source.reset();
  const std::string output =
      find_file_any_case(robot + ".rac").value_or(robot + ".rac");
  if (!result.program) return finish(kCompileErrors, error_listing(result, output));

  const std::vector<std::uint8_t> bytes = write_rac(*result.program);
  // The check below loads a second copy of the program: the first goes
  // before it, so that the two are never held at once.
  const std::string listing = success_listing(*source_name, *result.program, output, bytes.size());
  result.program.reset();
  // Loading the written bytes proves the machine accepts them before any file is replaced.
  if (const LoadResult check = load_rac(bytes); !check)
    return finish(kCompileFailure,
                  "The compiler made a robot that the machine refuses (" + check.error +
                      "); " + output + " was not written. Please report this.\n");
  if (!replace_file(output, bytes))
    return finish(kCompileFailure, "Cannot write " + output + " in this folder.\n");
  return finish(kCompiled, listing);
}

}  // namespace gearfray::robots
