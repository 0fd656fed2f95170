// Speed of a match in fast mode, each figure beside a baseline measured in
// the same run:
//  - FiveSampleRobots: the five sample robots fight until one is left,
//    over a range of seeds; the ticks-per-second counter gives the time of
//    a 10,000-tick match of them.
//  - FiveBusyRobots: five robots that use every instruction of every tick
//    and never get hurt, for the full 10,000 ticks: the dearest match
//    there is.
//  - FiveEmptyRobots (the baseline): the same 10,000-tick match with
//    robots that do nothing, so only the arena's own work is timed.
//  - The replay recorder, on five idle robots for 10,000 ticks, as `fast`
//    plays them: IdleRecorded (recorded and packed, as when replays are
//    kept), IdleUnrecorded (GEARFRAY_REPLAYS_KEEP=0 and the league: no
//    recorder), and the baseline IdleEveryTickCopied, the recorder as it
//    was before (every robot's whole state, fault text and log copied into
//    every tick).
//  - Printing, recorded as `fast` records: FivePrintingRobots print the
//    time once a tick and wait; the baseline FiveWaitingRobots read the
//    time into a variable instead. The same
//    pair ...Unrecorded as the league plays, and ...EveryTickCopied with
//    the recorder as it was.
// Build and run: cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   && ninja -C build-release arena_bench && build-release/bin/arena_bench
#include <strings.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "rules/seed.h"
#include "lang/compiler.h"
#include "machine/rac_format.h"
#include "programs/arena/machine_loader.h"
#include "programs/arena/play.h"
#include "replay/replay_recorder.h"

namespace gearfray::arena {
namespace {

class NoKeys : public KeySource {
 public:
  std::string take_keys(int) override { return {}; }
  bool stop_requested() override { return false; }
};

class Idle : public RobotController {
 public:
  void tick(RobotBody&) override {}
  ProgramState state() const override { return ProgramState::kRunning; }
};

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::shared_ptr<const robots::Program> build(const std::string& name, const std::string& source) {
  robots::IncludeLoader includes = [](const std::string& file) -> std::optional<robots::IncludeFile> {
    for (const auto& entry : std::filesystem::directory_iterator(GEARFRAY_ROBOT_SAMPLES)) {
      std::string found = entry.path().filename().string();
      if (strcasecmp(found.c_str(), file.c_str()) == 0) return robots::IncludeFile{found, read_text(entry.path())};
    }
    return std::nullopt;
  };
  std::string file = name;
  file.append(".RBC");
  robots::CompileResult compiled = robots::compile_source(name, file, source, includes);
  if (!compiled.program) return nullptr;
  return robots::load_rac(robots::write_rac(*compiled.program)).program;
}

std::vector<std::shared_ptr<const robots::Program>> samples() {
  std::vector<std::shared_ptr<const robots::Program>> programs;
  for (const char* name : {"RAMMER", "SITTER", "SNIPER", "TRACKER", "WALLER"}) {
    std::filesystem::path source = std::filesystem::path(GEARFRAY_ROBOT_SAMPLES) / name;
    source.replace_extension(".RBC");
    programs.push_back(build(name, read_text(source)));
  }
  return programs;
}

// The recorder as it was: a full copy of every robot, its fault text and
// its printed values, at every tick.
class EveryTickCopied {
 public:
  struct Robot {
    Point at;
    int damage = 0;
    bool alive = false;
    int destroyed_at = -1;
    bool moving = false;
    ProgramState state = ProgramState::kRunning;
    std::optional<PrintedValue> last_printed;
    std::string fault;
  };
  struct Tick {
    int tick = 0;
    std::vector<Robot> robots;
    std::vector<Point> shells;
    std::vector<Point> bursts;
  };
  void tick(const Match& match) {
    Tick tick;
    tick.tick = match.world().tick();
    for (int place = 0; place < match.entrant_count(); ++place) {
      Robot robot;
      const Body* body = match.body(place);
      const Entrant& entrant = match.entrant(place);
      if (body != nullptr && entrant.controller != nullptr) {
        robot.at = body->at;
        robot.damage = body->damage;
        robot.alive = body->alive;
        robot.destroyed_at = body->destroyed_at;
        robot.moving = body->speed > 0;
        robot.state = entrant.controller->state();
        if (robot.state == ProgramState::kFaulted) robot.fault = entrant.controller->fault();
        const std::vector<PrintedValue> printed = match.log(place);
        if (!printed.empty()) robot.last_printed = printed.back();
      }
      tick.robots.push_back(std::move(robot));
    }
    for (const Shell& shell : match.world().shells()) tick.shells.push_back(shell.at);
    for (const Burst& burst : match.world().bursts()) tick.bursts.push_back(burst.at);
    ticks_.push_back(std::move(tick));
  }

 private:
  std::vector<Tick> ticks_;
};

enum class Recording { kNone, kReplay, kEveryTickCopied };

// Plays one match in fast mode, recorded so; its length in ticks.
int play(const std::vector<std::shared_ptr<const robots::Program>>& programs, std::uint64_t seed,
         Recording recording = Recording::kNone) {
  std::vector<Entrant> entrants;
  for (std::size_t place = 0; place < programs.size(); ++place) {
    Entrant entrant;
    entrant.name = std::to_string(place + 1);
    entrant.controller = programs[place] ? machine_controller(programs[place], robot_seed(seed, static_cast<int>(place)))
                                         : std::make_unique<Idle>();
    entrants.push_back(std::move(entrant));
  }
  Match match(std::move(entrants), seed);
  NoKeys keys;
  switch (recording) {
    case Recording::kNone: play_fast(match, keys); break;
    case Recording::kReplay: {
      ReplayRecorder recorder(match, seed, seed, std::nullopt);
      play_fast(match, keys, [&recorder](const Match& played) { recorder.tick(played); });
      const std::string bytes = encode_replay(recorder.finish(match, false));
      benchmark::DoNotOptimize(bytes.data());
      break;
    }
    case Recording::kEveryTickCopied: {
      EveryTickCopied recorder;
      recorder.tick(match);
      play_fast(match, keys, [&recorder](const Match& played) { recorder.tick(played); });
      break;
    }
  }
  return match.world().tick();
}

void report(benchmark::State& state, std::int64_t ticks) {
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
  state.counters["matches_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void FiveSampleRobots(benchmark::State& state) {
  auto programs = samples();
  std::int64_t ticks = 0;
  std::uint64_t seed = 0;
  for (auto _ : state) ticks += play(programs, match_seed(1, static_cast<std::int64_t>(seed++ % 16)));
  state.counters["ticks_per_match"] = static_cast<double>(ticks) / static_cast<double>(state.iterations());
  report(state, ticks);
}
BENCHMARK(FiveSampleRobots)->Unit(benchmark::kMillisecond);

void FiveBusyRobots(benchmark::State& state) {
  auto busy = build("BUSY", "var n;\nfunc main() {\n    while true {\n        n = n + 1;\n    }\n}\n");
  std::vector<std::shared_ptr<const robots::Program>> programs(5, busy);
  std::int64_t ticks = 0;
  for (auto _ : state) ticks += play(programs, 7);
  report(state, ticks);
}
BENCHMARK(FiveBusyRobots)->Unit(benchmark::kMillisecond);

void FiveEmptyRobots(benchmark::State& state) {
  std::vector<std::shared_ptr<const robots::Program>> programs(5, nullptr);
  std::int64_t ticks = 0;
  for (auto _ : state) ticks += play(programs, 7);
  report(state, ticks);
}
BENCHMARK(FiveEmptyRobots)->Unit(benchmark::kMillisecond);

void idle(benchmark::State& state, Recording recording) {
  std::vector<std::shared_ptr<const robots::Program>> programs(5, nullptr);
  std::int64_t ticks = 0;
  for (auto _ : state) ticks += play(programs, 7, recording);
  report(state, ticks);
}
void IdleEveryTickCopied(benchmark::State& state) { idle(state, Recording::kEveryTickCopied); }
void IdleRecorded(benchmark::State& state) { idle(state, Recording::kReplay); }
void IdleUnrecorded(benchmark::State& state) { idle(state, Recording::kNone); }
BENCHMARK(IdleEveryTickCopied)->Unit(benchmark::kMillisecond);
BENCHMARK(IdleRecorded)->Unit(benchmark::kMillisecond);
BENCHMARK(IdleUnrecorded)->Unit(benchmark::kMillisecond);

// Robots that never move nor get hurt, for the full 10,000 ticks, recorded.
void waiting(benchmark::State& state, const char* body, Recording recording = Recording::kReplay) {
  auto robot = build("WAITER", std::string("var n;\nfunc main() {\n    while true {\n") + body +
                                   "        wait(1);\n    }\n}\n");
  if (!robot) state.SkipWithError("the robot does not compile");
  std::vector<std::shared_ptr<const robots::Program>> programs(5, robot);
  std::int64_t ticks = 0;
  for (auto _ : state) ticks += play(programs, 7, recording);
  report(state, ticks);
}
// The robots that do not print read the time all the same, to keep
// their other work the same.
constexpr char kReadsTime[] = "        n = time();\n";
constexpr char kPrintsTime[] = "        print(time());\n";
void FiveWaitingRobots(benchmark::State& state) { waiting(state, kReadsTime); }
void FivePrintingRobots(benchmark::State& state) { waiting(state, kPrintsTime); }
BENCHMARK(FiveWaitingRobots)->Unit(benchmark::kMillisecond);
BENCHMARK(FivePrintingRobots)->Unit(benchmark::kMillisecond);
// The same two unrecorded, as the league and GEARFRAY_REPLAYS_KEEP=0 play.
void FiveWaitingRobotsUnrecorded(benchmark::State& state) { waiting(state, kReadsTime, Recording::kNone); }
void FivePrintingRobotsUnrecorded(benchmark::State& state) { waiting(state, kPrintsTime, Recording::kNone); }
BENCHMARK(FiveWaitingRobotsUnrecorded)->Unit(benchmark::kMillisecond);
BENCHMARK(FivePrintingRobotsUnrecorded)->Unit(benchmark::kMillisecond);
// The same two with the recorder as it was, for the cost printing had.
void FiveWaitingRobotsEveryTickCopied(benchmark::State& state) {
  waiting(state, kReadsTime, Recording::kEveryTickCopied);
}
void FivePrintingRobotsEveryTickCopied(benchmark::State& state) {
  waiting(state, kPrintsTime, Recording::kEveryTickCopied);
}
BENCHMARK(FiveWaitingRobotsEveryTickCopied)->Unit(benchmark::kMillisecond);
BENCHMARK(FivePrintingRobotsEveryTickCopied)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gearfray::arena

BENCHMARK_MAIN();
