// The arena programs: `arena` plays a match on the screen, `fast` plays it
// at full speed with one line of result. Both are this file, built twice.
//
//   arena [--fast] ROBOT...   /   fast ROBOT...
//   arena --replay FILE       /   fast --replay FILE
//   arena --replay [--asciicast OUT] [--html OUT] [--speed N] FILE
//
// Each ROBOT is a robot whose compiled code is ROBOT.rac in the current
// directory (any letter case); a match holds 2 to 5. A robot that cannot be
// loaded is named on standard error and sits the match out with score 0.
// "message.dat" says which match of how many this is; afterwards
// "score.dat" holds one score per ROBOT and "message.dat" holds 1 when the
// operator halted play, else 0. A match that was played exits with status
// 0; a command line that cannot be played exits with 2 and writes nothing.
// GEARFRAY_SEED, when set, chooses the seed; `arena` sounds as
// GEARFRAY_SOUND says, as the hub does. Both leave "stats.json" and record
// the match in "replays/" (GEARFRAY_REPLAYS_KEEP says how many to keep);
// --replay plays a recorded match back on the screen. The robots' memory
// between matches (keep and kept) is read from "memory.dat" before the
// match and written back after it when it changed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "cli/options.h"
#include "machine/memory_file.h"
#include "programs/arena/exchange.h"
#include "machine/rac_format.h"
#include "programs/arena/arena_sound.h"
#include "programs/arena/console.h"
#include "programs/arena/machine_loader.h"
#include "programs/arena/playback.h"
#include "programs/arena/replay_export.h"
#include "replay/replay_files.h"
#include "programs/arena/screen.h"
#include "programs/arena/session.h"

#ifndef GEARFRAY_ARENA_ON_SCREEN
#error "build with GEARFRAY_ARENA_ON_SCREEN=1 (arena) or 0 (fast)"
#endif

using namespace gearfray::arena;
namespace cli = gearfray::cli;

namespace {

constexpr bool kOnScreen = GEARFRAY_ARENA_ON_SCREEN != 0;
constexpr int kMinRobots = 2;

constexpr char kArenaDescription[] =
    "Plays one match of 2 to 5 compiled robots on the screen (ROBOT.rac of\n"
    "the current folder, any letter case); space pauses, q halts.";
constexpr char kFastDescription[] =
    "Plays one match of 2 to 5 compiled robots (ROBOT.rac of the current\n"
    "folder, any letter case) at full speed and prints one line of result;\n"
    "q halts.";
constexpr char kFooter[] =
    "The match number comes from message.dat when it is there; afterwards\n"
    "score.dat holds one score per ROBOT, and message.dat holds 1 when play\n"
    "was halted, else 0. A robot that cannot be loaded is named on standard\n"
    "error and scores 0. GEARFRAY_SEED=N chooses the seed; GEARFRAY_RULES=2\n"
    "plays the second edition's world (3, the third's, is the default). A command line\n"
    "that cannot be played writes no file. Every match is recorded in\n"
    "replays/ (the newest 500 are kept; GEARFRAY_REPLAYS_KEEP=N keeps N,\n"
    "=all keeps every one, =0 records none). --replay FILE plays one back:\n"
    "q quits, space pauses, +/- speed, . or Right steps on, , or Left steps\n"
    "back, e or End jumps to the end, b or Home to the start, g and a tick\n"
    "number with Enter goes to that tick, n and p to the next and the\n"
    "previous destruction. --replay FILE with --asciicast OUT writes an\n"
    "asciicast recording, with --html OUT one web page (--speed N ticks a\n"
    "frame, default 4). Off a terminal a match plays as fast plays it. What\n"
    "the robots keep from one match to the next is in memory.dat; deleting\n"
    "it forgets.";

// The line as the player reads it: robot names may hold any byte.
std::string shown(std::string line) {
  for (char& c : line) c = shown_glyph(c);
  return line;
}

// Plays a recorded match back; 1 when it cannot be played, 2 when there is
// no terminal to play it on.
int play_replay(const std::string& file, const std::string& program) {
  if (isatty(STDOUT_FILENO) == 0) {
    std::fprintf(stderr, "%s: a replay plays back on a terminal, and standard output is none\n",
                 program.c_str());
    return cli::kBadUsage;
  }
  std::variant<Replay, ReplayProblem> loaded = load_replay(file);
  if (const ReplayProblem* problem = std::get_if<ReplayProblem>(&loaded)) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), shown(problem->text).c_str());
    return cli::kFailed;
  }
  std::string sound_problem;
  {
    std::unique_ptr<SoundSetup> sound = SoundSetup::open(std::getenv("GEARFRAY_SOUND"), sound_problem);
    Console console(true);
    play_back(std::get<Replay>(loaded), console, [&console](std::string_view text) { console.write(text); },
              sound ? sound->sound() : nullptr);
  }
  if (!sound_problem.empty()) std::fprintf(stderr, "%s: %s\n", program.c_str(), shown(sound_problem).c_str());
  return 0;
}

constexpr char kReplayDescription[] =
    "Plays a recorded match (a file of replays/, NAME.gfr) back on the screen.";
constexpr char kReplayFooter[] =
    "q or Esc quits, space pauses, + and - change the speed, . or Right steps\n"
    "one tick on, , or Left one tick back, e or End jumps to the end, b or\n"
    "Home back to the start, g and a tick number with Enter goes to that\n"
    "tick, n and p to the next and the previous destruction. It plays on a\n"
    "terminal: with standard output none it ends with status 2. --asciicast\n"
    "OUT writes an asciicast recording and --html OUT one web page instead\n"
    "(--speed N ticks a frame, default 4). A file that is no replay, is\n"
    "damaged or is of another version is refused with status 1.";

// The options that write a replay out in place of playing it.
struct ExportOptions {
  ReplayExport request;
  CLI::Option* speed = nullptr;

  void add_to(CLI::App& app, bool with_replay) {
    const std::string prefix = with_replay ? "With --replay: write" : "Write";
    app.add_option("--asciicast", request.asciicast, prefix + " the match to OUT as an asciicast recording instead")
        ->type_name("OUT");
    app.add_option("--html", request.html, prefix + " the match to OUT as one web page instead")->type_name("OUT");
    speed = app.add_option("--speed", request.ticks_per_frame,
                           "With --asciicast or --html: ticks a frame, 1 2 4 8 16 32 or 64 (default 4)")
                ->type_name("N")
                ->check(CLI::IsMember({1, 2, 4, 8, 16, 32, 64}));
  }
  bool exporting() const { return !request.asciicast.empty() || !request.html.empty(); }
};

// The replay `file` played back, or written out as `options` ask.
int replay_or_export(const CLI::App& app, const std::string& file, const ExportOptions& options) {
  if (options.speed->count() > 0 && !options.exporting()) {
    return cli::usage_error(app, "--speed goes with --asciicast or --html");
  }
  if (!options.exporting()) return play_replay(file, app.get_name());
  ReplayExport request = options.request;
  request.replay_file = file;
  const std::string problem = export_replay(request);
  if (problem.empty()) return 0;
  std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(), shown(problem).c_str());
  return cli::kFailed;
}

// `gearfray replay FILE`: the front door starts this program under that
// name, and it takes the one FILE and the options that write it out, with
// its own help.
int replay_main(int argc, char** argv) {
  CLI::App app;
  cli::set_up(app, "arena", argv[0], kReplayDescription, kReplayFooter);
  std::string file;
  app.add_option("FILE", file, "The recorded match to play back")->required()->type_name("");
  ExportOptions export_options;
  export_options.add_to(app, false);
  if (std::optional<int> status = cli::parse(app, argc, argv)) return *status;
  return replay_or_export(app, file, export_options);
}

bool started_as_replay(int argc, char** argv) {
  if (argc < 1 || argv[0] == nullptr) return false;
  return cli::command_name("arena", argv[0]) == "gearfray replay";
}

}  // namespace

int main(int argc, char** argv) {
  if (kOnScreen && started_as_replay(argc, argv)) return replay_main(argc, argv);
  CLI::App app;
  cli::set_up(app, kOnScreen ? "arena" : "fast", argc > 0 ? argv[0] : nullptr,
              kOnScreen ? kArenaDescription : kFastDescription, kFooter);
  std::vector<std::string> names;
  bool fast = false;
  app.add_option("ROBOT", names, "2 to 5 robots; the same one may play twice")
      ->type_name("");
  std::string replay_file;
  // FILE may also stand after the other options: --replay --html OUT FILE.
  CLI::Option* replay_option =
      app.add_option("--replay", replay_file, "Play the recorded match FILE back on the screen")
          ->type_name("FILE")
          ->expected(0, 1);
  ExportOptions export_options;
  export_options.add_to(app, true);
  app.add_flag("--fast", fast,
               kOnScreen ? "Play at full speed off the screen, as fast does"
                         : "As arena takes it; fast always plays so");
  if (std::optional<int> status = cli::parse(app, argc, argv)) return *status;
  if (replay_option->count() > 0) {
    if (replay_file.empty() && names.size() == 1) replay_file = names.front(), names.clear();
    if (replay_file.empty()) return cli::usage_error(app, "--replay needs the FILE to play");
    if (!names.empty()) return cli::usage_error(app, "a replay plays alone, without ROBOT");
    return replay_or_export(app, replay_file, export_options);
  }
  if (export_options.exporting() || export_options.speed->count() > 0) {
    return cli::usage_error(app, "--asciicast, --html and --speed go with --replay FILE");
  }
  if (names.size() < static_cast<std::size_t>(kMinRobots) ||
      names.size() > static_cast<std::size_t>(kMaxRobots)) {
    return cli::usage_error(app, "a match needs 2 to " + std::to_string(kMaxRobots) +
                                     " robots, not " + std::to_string(names.size()));
  }

  // From a shell, HAWK.rac and HAWK.RBC name the robot HAWK, and a match
  // that none of its robots can play is not played. The hub's names are the
  // robots' own, and the hub counts on a result of every match it runs.
  if (!cli::started_by_hub()) {
    for (std::string& name : names) name = cli::robot_argument(name);
    std::vector<std::string> problems;
    for (const std::string& name : names) {
      const gearfray::robots::LoadResult loaded = gearfray::robots::load_robot(name);
      if (loaded) break;
      problems.push_back(name + ": " + loaded.error);
    }
    if (problems.size() == names.size()) {
      for (const std::string& problem : problems)
        std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(), shown(problem).c_str());
      std::fprintf(stderr, "%s: no robot could be loaded, so there is no match to play\n",
                   app.get_name().c_str());
      return cli::kFailed;
    }
  }

  // Off a terminal the match plays as fast plays it, and prints its line:
  // nothing else could read the screen's escape sequences.
  const bool on_screen = kOnScreen && !fast && isatty(STDOUT_FILENO) != 0;
  SeedChoice seed = choose_seed(std::getenv("GEARFRAY_SEED"),
                                static_cast<std::uint64_t>(std::time(nullptr)));
  // The robots' memory between matches: read before the match, kept after
  // it when it changed.
  const gearfray::robots::MemoryReading memory = gearfray::robots::read_memory_file(gearfray::robots::kMemoryFile);
  const std::optional<MatchNumber> number = read_match_number();
  gearfray::robots::MatchMemory match_memory(memory.memory, number ? number->number : 1,
                                             number ? number->total : 1);
  RunOutcome outcome;
  std::string sound_problem;
  {
    // The match on the screen sounds as GEARFRAY_SOUND says; fast mode is silent.
    std::unique_ptr<SoundSetup> sound =
        on_screen ? SoundSetup::open(std::getenv("GEARFRAY_SOUND"), sound_problem) : nullptr;
    Console console(on_screen);
    const ReplaysKept replays_kept = read_replays_kept(std::getenv(kReplaysKeptVariable));
    const ReplaySettings replays{replays_kept.kept, static_cast<std::int64_t>(std::time(nullptr)), replays_kept.warning};
    const HubNotes hub = read_hub_notes(std::getenv(gearfray::files::kGameVariable),
                                        std::getenv(gearfray::files::kTotalsVariable));
    outcome = run(names, machine_loader(&match_memory), seed, on_screen, console,
                  [&console](std::string_view text) { console.write(text); },
                  sound ? sound->sound() : nullptr, replays, hub,
                  choose_rules(std::getenv(kRulesVariable)));
  }
  if (!sound_problem.empty()) outcome.report.insert(outcome.report.begin(), sound_problem);
  if (!memory.warning.empty()) outcome.report.insert(outcome.report.begin(), memory.warning);
  const gearfray::robots::KeptMemory kept = match_memory.after_match();
  if ((kept != memory.memory || (memory.found && !memory.warning.empty())) &&
      !gearfray::robots::write_memory_file(gearfray::robots::kMemoryFile, kept))
    outcome.report.insert(outcome.report.end() - (on_screen ? 0 : 1),
                          std::string("cannot write ") + gearfray::robots::kMemoryFile);
  // The problems go to standard error, the result of a fast match (the
  // last line) to standard output. Run by the hub, the lines stand as they
  // are; from a shell, the problems begin with the program's name.
  const std::size_t problems = outcome.report.size() - (on_screen ? 0 : 1);
  const std::string lead = cli::started_by_hub() ? "" : app.get_name() + ": ";
  for (std::size_t i = 0; i < problems; ++i)
    std::fprintf(stderr, "%s%s\n", lead.c_str(), shown(outcome.report[i]).c_str());
  if (!on_screen) std::printf("%s\n", shown(outcome.report.back()).c_str());
  return 0;
}
