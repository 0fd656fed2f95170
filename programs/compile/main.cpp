// compile NAME: compiles the robot NAME.RBC of the current directory into
// NAME.rac and leaves its listing in ERROR.TXT; the errors also go to
// standard error, unless the hub runs it (the hub shows ERROR.TXT).
#include <cstdio>
#include <exception>
#include <string>

#include "cli/options.h"
#include "programs/compile/compile_command.h"

namespace {

constexpr char kDescription[] =
    "Compiles the robot source NAME.RBC of the current folder (any letter\n"
    "case), with the include files it names, into the compiled robot\n"
    "NAME.rac. The listing goes to ERROR.TXT; the errors also go to standard\n"
    "error as FILE:LINE:COLUMN: error: message.";
constexpr char kFooter[] =
    "Status 1: the robot did not compile (errors, no source), or a file\n"
    "could not be written.";

}  // namespace

int main(int argc, char** argv) {
  using namespace gearfray;
  CLI::App app;
  cli::set_up(app, "compile", argc > 0 ? argv[0] : nullptr, kDescription, kFooter);
  std::string name;
  app.add_option("NAME", name, "The robot: NAME, NAME.RBC or NAME.rac")->required()->type_name("");
  if (std::optional<int> status = cli::parse(app, argc, argv)) return *status;
  if (!cli::started_by_hub()) name = cli::robot_argument(name);
  if (!robots::usable_robot_name(robots::robot_name(name)))
    return cli::usage_error(app, "'" + name + "' is not the name of a robot in this folder");
  try {
    return robots::compile_command(name, cli::started_by_hub() ? nullptr : stderr);
  } catch (const std::exception& e) {
    cli::report(app, e.what());
    return cli::kFailed;
  }
}
