// What the hub itself costs per tournament game, each figure beside a
// baseline measured in the same run:
//  - TournamentStandIn: a whole tournament (40 robots, 5 a game, 50
//    rounds: 400 games) through the real platform's command processor,
//    files and directory search, with a stand-in `fast` that does nothing
//    but write the files `fast` leaves (the two exchange files and
//    "stats.json"), with the arena programs' own code for them (counters
//    game_*); taking turns with
//    it game by game, its baselines: a bare `/bin/sh -c` run of the same
//    command line without the hub (bare_*), and a start of `/bin/sh -c :`
//    (shell_*), the unit in which the hub's share per game is told;
//  - TournamentInProcess: the same tournament with the stand-in's work
//    done in-process instead of through the shell, so that only the hub's
//    own work per game (and the stand-in's three small file writes) is left;
//  - CommandSetup: the part of that work which the command processor does
//    before every command (its companion folder and environment);
//  - DirectorySearch: gathering the compiled robots from a folder of 200
//    of them and their 200 sources, against DirectoryNames (the baseline):
//    only reading the folder's names.
// spawn_* is the part of a game's figures spent in the hub's command
// processor (its shell started, run and waited for), beside bare_*.
// Counters per game (or per shell start): *_wall the wall-clock time,
// *_cpu this process's CPU time, *_child_cpu that of the processes it ran.
// The hub's share of a game is game_wall - bare_wall; its own CPU time is
// game_cpu - bare_cpu. The standings pause after every round is recorded,
// not slept (its total is the counter pause_ms_skipped), and the screen
// output goes to /dev/null while a tournament runs.
// Build and run: cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   && ninja -C build-release tournament_bench && build-release/bin/tournament_bench
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/command_processor.h"
#include "platform/posix_platform.h"
#include "platform/random.h"
#include "shell/gearfray.h"
#include "match/standin_files.h"

extern char** environ;

namespace gearfray {
namespace {

// The stand-in `fast`: it only writes the files that `fast` leaves, with
// the arena programs' own code for them (standin_files.h).
#ifndef GEARFRAY_STANDIN_ARENA
#error "build with GEARFRAY_STANDIN_ARENA, the stand-in arena program"
#endif

double wall_seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double process_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The CPU time of every child process ended and waited for so far.
double children_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Wall time, this process's CPU time and its children's, added up over
// the scopes between start() and stop().
struct Clocks {
  double wall = 0, own = 0, children = 0;
  double wall_start = 0, own_start = 0, children_start = 0;
  void start() {
    wall_start = wall_seconds();
    own_start = process_cpu_seconds();
    children_start = children_cpu_seconds();
  }
  double stop() {
    double took = wall_seconds() - wall_start;
    wall += took;
    own += process_cpu_seconds() - own_start;
    children += children_cpu_seconds() - children_start;
    return took;
  }
};

// The counters `prefix`wall, `prefix`cpu and `prefix`child_cpu, each per
// run (a game, or a shell started).
void count_per_run(benchmark::State& state, const std::string& prefix, const Clocks& clocks, double runs) {
  if (runs <= 0) return;
  state.counters[prefix + "wall"] = clocks.wall / runs;
  state.counters[prefix + "cpu"] = clocks.own / runs;
  state.counters[prefix + "child_cpu"] = clocks.children / runs;
}

// One `/bin/sh -c line`, with the environment `envp`, waited for.
void run_shell(const std::string& line, char** envp) {
  char shell[] = "/bin/sh";
  char dash_c[] = "-c";
  std::string text = line;
  char* argv[] = {shell, dash_c, text.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, shell, nullptr, nullptr, argv, envp) != 0) return;
  int status = 0;
  waitpid(child, &status, 0);
}

// The real console but for the keyboard, whose answers are scripted.
class BenchConsole final : public Console {
 public:
  explicit BenchConsole(PosixPlatform& real) : real_(real) {}

  void script(std::deque<std::string> lines) { lines_ = std::move(lines); }

  void clear_screen() override { real_.clear_screen(); }
  void goto_xy(int column, int row) override { real_.goto_xy(column, row); }
  void write(std::string_view text) override { real_.write(text); }
  std::optional<std::string> read_line(std::size_t) override {
    real_.flush();
    if (lines_.empty()) return std::nullopt;
    std::string line = lines_.front();
    lines_.pop_front();
    return line;
  }
  int read_key() override {
    real_.flush();
    return ' ';
  }
  // No terminal to measure: the benchmark never stops to ask for a size.
  std::optional<TerminalSize> terminal_size() override { return std::nullopt; }
  bool wait_for_resize_or_enter(TerminalSize) override { return false; }

 protected:
  void end_program(int status) override {
    throw std::runtime_error("the tournament ended the program with status " +
                             std::to_string(status));
  }

 private:
  PosixPlatform& real_;
  std::deque<std::string> lines_;
};

// The real command processor or, when `in_process` is set, none: the
// stand-in's files are then written here instead, by the same code.
class BenchCommands final : public CommandRunner {
 public:
  BenchCommands(PosixPlatform& real, bool in_process) : real_(real), in_process_(in_process) {}

  // Called with each command line after the real command has run.
  std::function<void(const std::string&)> after_command;
  Clocks spawn;  // the real command processor's runs

  int run_command_with(std::string_view command_line, std::span<const std::string>) override {
    return run_command(command_line);
  }
  std::optional<std::string> environment_variable(std::string_view name) override {
    return real_.environment_variable(name);
  }
  int run_command(std::string_view command_line) override {
    if (!in_process_) {
      spawn.start();
      int result = real_.run_command(command_line);
      spawn.stop();
      if (after_command) after_command(std::string(command_line));
      return result;
    }
    real_.flush();
    standin::write_files(standin::robots_of(command_line));
    return kCommandRan;
  }

 private:
  PosixPlatform& real_;
  bool in_process_;
};

// The real calendar, and pauses recorded, not slept.
class BenchClock final : public Clock {
 public:
  explicit BenchClock(PosixPlatform& real) : real_(real) {}
  long long paused_ms() const { return paused_ms_; }

  std::int64_t calendar_seconds() override { return real_.calendar_seconds(); }
  void pause_ms(int milliseconds) override { paused_ms_ += milliseconds; }

 private:
  PosixPlatform& real_;
  long long paused_ms_ = 0;
};

// The real platform for everything a tournament does (its files and
// directory search, its lock), but the keyboard, the pauses and, when
// `in_process` is set, the command processor.
struct BenchHub {
  BenchHub(PosixPlatform& real, bool in_process)
      : real(real), console(real), commands(real, in_process), clock(real) {}
  void tournament(std::int16_t fast) { gearfray::tournament(console, commands, real, clock, fast); }

  PosixPlatform& real;
  BenchConsole console;
  BenchCommands commands;
  BenchClock clock;
};

// A scratch play folder, made current: `robots` empty compiled robots
// ROBOT001.rac and on, and the stand-in `fast` in a companion folder that
// the command processor puts first on PATH.
class ScratchPlayFolder {
 public:
  explicit ScratchPlayFolder(int robots) {
    char pattern[] = "/tmp/gearfray-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no scratch folder");
    path_ = pattern;
    std::filesystem::create_directory(path_ / "tools");
    std::filesystem::create_symlink(GEARFRAY_STANDIN_ARENA, path_ / "tools" / "fast");
    for (int i = 1; i <= robots; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "ROBOT%03d.rac", i);
      std::ofstream(path_ / name);
    }
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    setenv("GEARFRAY_TOOLS", tools().c_str(), 1);
  }
  ~ScratchPlayFolder() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  std::string tools() const { return (path_ / "tools").string(); }

 private:
  std::filesystem::path path_, previous_;
};

// Standard output goes to /dev/null while one lives: the screen of a
// tournament is written, but not shown among the figures.
class ScreenToNull {
 public:
  ScreenToNull() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~ScreenToNull() {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

PosixPlatform& real_platform() {
  static std::unique_ptr<PosixPlatform> real = [] {
    setenv("GEARFRAY_SOUND", "off", 1);
    std::string error;
    auto made = PosixPlatform::create(error);
    if (!made) throw std::runtime_error(error);
    return made;
  }();
  return *real;
}

// The environment with `tools` first on PATH, as the hub gives its commands.
std::vector<std::string> environment_with(const std::string& tools) {
  std::vector<std::string> variables;
  bool path_set = false;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string variable(*entry);
    if (variable.rfind("PATH=", 0) == 0) {
      variable = "PATH=" + tools + ":" + variable.substr(5);
      path_set = true;
    }
    variables.push_back(variable);
  }
  if (!path_set) variables.push_back("PATH=" + tools + ":/usr/bin:/bin");
  return variables;
}

// The tournament through the shell, with its baselines run right after
// every game's command: the same command line bare, then one shell start
// with nothing to do. So the three take turns game by game, and a machine
// shared with other work weighs on all three alike. The game's figures
// are the tournament's less the time its baselines took; the iteration's
// time is the tournament's alone.
void BM_TournamentStandIn(benchmark::State& state) {
  const int robots = static_cast<int>(state.range(0));
  const int per_game = static_cast<int>(state.range(1));
  const int rounds = static_cast<int>(state.range(2));
  ScratchPlayFolder folder(robots);
  BenchHub bench(real_platform(), false);
  std::vector<std::string> variables = environment_with(folder.tools());
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  Clocks total, bare, shell;
  bench.commands.after_command = [&](const std::string& line) {
    bare.start();
    run_shell(line, envp.data());
    bare.stop();
    shell.start();
    run_shell(":", environ);
    shell.stop();
  };
  seed_random(1);
  {
    ScreenToNull quiet;
    for (auto _ : state) {
      bench.console.script({std::to_string(per_game), std::to_string(rounds)});
      double baselines = bare.wall + shell.wall;
      total.start();
      bench.tournament(1);
      double took = total.stop();
      state.SetIterationTime(took - (bare.wall + shell.wall - baselines));
    }
    real_platform().flush();
  }
  Clocks game;
  game.wall = total.wall - bare.wall - shell.wall;
  game.own = total.own - bare.own - shell.own;
  game.children = total.children - bare.children - shell.children;
  const double games = static_cast<double>(robots / per_game * rounds);
  const double runs = games * static_cast<double>(state.iterations());
  state.counters["games"] = games;
  count_per_run(state, "game_", game, runs);
  count_per_run(state, "bare_", bare, runs);
  count_per_run(state, "shell_", shell, runs);
  count_per_run(state, "spawn_", bench.commands.spawn, runs);
  state.counters["pause_ms_skipped"] = benchmark::Counter(
      static_cast<double>(bench.clock.paused_ms()), benchmark::Counter::kAvgIterations);
}

// The hub alone: the same tournament with the stand-in's work done here.
void BM_TournamentInProcess(benchmark::State& state) {
  const int robots = static_cast<int>(state.range(0));
  const int per_game = static_cast<int>(state.range(1));
  const int rounds = static_cast<int>(state.range(2));
  ScratchPlayFolder folder(robots);
  BenchHub bench(real_platform(), true);
  seed_random(1);
  Clocks hub;
  {
    ScreenToNull quiet;
    for (auto _ : state) {
      bench.console.script({std::to_string(per_game), std::to_string(rounds)});
      hub.start();
      bench.tournament(1);
      hub.stop();
    }
    real_platform().flush();
  }
  const double games = static_cast<double>(robots / per_game * rounds);
  state.counters["games"] = games;
  count_per_run(state, "game_", hub, games * static_cast<double>(state.iterations()));
  state.counters["pause_ms_skipped"] = benchmark::Counter(
      static_cast<double>(bench.clock.paused_ms()), benchmark::Counter::kAvgIterations);
}

// What the command processor works out afresh for every command: the
// companion folder (from the program's own name or GEARFRAY_TOOLS) and
// the environment with that folder first on PATH.
void BM_CommandSetup(benchmark::State& state) {
  ScratchPlayFolder folder(0);
  for (auto _ : state) {
    std::vector<std::string> environment = command_environment(environ, companion_directory());
    benchmark::DoNotOptimize(environment.data());
  }
}

// Sources ROBOT001.RBC to ROBOTnnn.RBC beside the compiled robots.
void put_sources(int count) {
  for (int i = 1; i <= count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "ROBOT%03d.RBC", i);
    std::ofstream(name).put('\n');
  }
}

// The tournament's gathering of the compiled robots: the directory search
// for "*.rac" in a folder of 200 of them beside their 200 sources, against
// only reading the folder's names (the baseline).
void BM_DirectorySearch(benchmark::State& state) {
  ScratchPlayFolder folder(static_cast<int>(state.range(0)));
  put_sources(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::string> found = real_platform().find_files("*.rac");
    benchmark::DoNotOptimize(found.data());
  }
}

void BM_DirectoryNames(benchmark::State& state) {
  ScratchPlayFolder folder(static_cast<int>(state.range(0)));
  put_sources(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::string> names;
    DIR* dir = opendir(".");
    while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    benchmark::DoNotOptimize(names.data());
  }
}

// 40 robots, 5 a game, 50 rounds: 400 games a tournament.
BENCHMARK(BM_TournamentStandIn)
    ->Args({40, 5, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);
BENCHMARK(BM_TournamentInProcess)->Args({40, 5, 50})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandSetup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectorySearch)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectoryNames)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gearfray

BENCHMARK_MAIN();
