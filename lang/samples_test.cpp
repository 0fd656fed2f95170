// Every sample robot compiles, passes the loader and runs a match's worth of
// ticks against the test arena without a fault.
#include <gtest/gtest.h>

#include <filesystem>

#include "machine/builtins.h"
#include "machine/recording_world.h"
#include "lang/test_support.h"

namespace gearfray::robots {
namespace {

namespace fs = std::filesystem;

using testing::file_text;

std::vector<fs::path> sample_sources() {
  std::vector<fs::path> sources;
  for (const auto& entry : fs::directory_iterator(GEARFRAY_ROBOT_SAMPLES)) {
    if (entry.path().extension() == ".RBC") sources.push_back(entry.path());
  }
  std::sort(sources.begin(), sources.end());
  return sources;
}

IncludeLoader sample_includes() {
  return [](const std::string& name) -> std::optional<IncludeFile> {
    for (const auto& entry : fs::directory_iterator(GEARFRAY_ROBOT_SAMPLES)) {
      const std::string file = entry.path().filename().string();
      if (file.size() == name.size() &&
          std::equal(file.begin(), file.end(), name.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
          }))
        return IncludeFile{file, file_text(entry.path())};
    }
    return std::nullopt;
  };
}

TEST(Samples, ThereAreAtLeastFiveAndOneUsesAnInclude) {
  const auto sources = sample_sources();
  EXPECT_GE(sources.size(), 5u);
  bool includes = false;
  for (const auto& path : sources) includes = includes || file_text(path).find("include \"") != std::string::npos;
  EXPECT_TRUE(includes);
}

TEST(Samples, EveryOneCompilesAndRunsWithoutAFault) {
  for (const fs::path& path : sample_sources()) {
    SCOPED_TRACE(path.filename().string());
    const CompileResult result = compile_source(path.stem().string(), path.filename().string(),
                                                file_text(path), sample_includes());
    ASSERT_TRUE(result.program) << error_listing(result, "x.rac");
    const LoadResult loaded = load_rac(write_rac(*result.program));
    ASSERT_TRUE(loaded) << loaded.error;
    Robot robot(loaded.program, 42, testing::dispatch_under_test());
    RecordingWorld world;
    world.on_scan = [](Cell direction, Cell) { return direction < 60 ? 400 : 0; };
    for (Cell tick = 0; tick < 2000; ++tick) {
      world.ticks = tick;
      // A rough arena: the robot moves in its last drive direction.
      for (const auto& action : world.actions) {
        if (action.kind == RecordingWorld::Kind::kDrive) {
          world.current_heading = action.direction;
          world.current_speed = action.amount;
        }
      }
      world.actions.clear();
      world.position_x = std::clamp(world.position_x + robot_cos(world.current_heading) *
                                                           world.current_speed / 200000, 0, 999);
      world.position_y = std::clamp(world.position_y + robot_sin(world.current_heading) *
                                                           world.current_speed / 200000, 0, 999);
      const RunReport report = robot.run(world, kInstructionsPerTick);
      ASSERT_NE(report.state, RobotState::kFaulted) << robot.fault().describe();
    }
  }
}

// The compiled bytes of every sample are fixed: a change to how the
// compiler stores its tokens or emits its code must not change a robot. A
// deliberate change to the code the compiler makes updates this table (the
// failure prints the new figures). The figures are of .rac version 4, whose
// code is what it was in version 3, whose header alone differs, and of
// version 5, the same code in wide instructions.
TEST(Samples, EachCompilesToTheSameBytes) {
  struct Fixed {
    const char* robot;
    std::size_t size;
    std::uint64_t fnv1a;
    std::size_t wide_size;
    std::uint64_t wide_fnv1a;
  };
  const Fixed fixed[] = {
      {"DODGER", 2766, 0x2da2daaf6c025dcc, 2685, 0xb7062590d0bb19a7},
      {"LEADER", 3031, 0x1b7a32e03bf2115f, 2933, 0xacd678636c0e6228},
      {"PACK", 3728, 0x7e85496e2e664dbe, 3602, 0xd59c4e19f3ef18af},
      {"RAMMER", 632, 0xcb3419742dab085, 615, 0x11db708824a3ecb3},
      {"SITTER", 239, 0xb414cc10131c63d0, 239, 0x6c05d086c3ff540f},
      {"SNIPER", 2858, 0xed0eeeb5f7aeaede, 2775, 0x754fa6413ffa38df},
      {"TRACKER", 2215, 0xb160ac6d81fa00d2, 2145, 0x3b346d9087681f5f},
      {"WALLER", 957, 0x3a5c5e21f364a18, 931, 0xeaffb75d33a03fce},
  };
  const auto sources = sample_sources();
  ASSERT_EQ(sources.size(), std::size(fixed));
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const fs::path& path = sources[i];
    SCOPED_TRACE(path.filename().string());
    ASSERT_EQ(path.stem().string(), fixed[i].robot);
    const CompileResult result = compile_source(path.stem().string(), path.filename().string(),
                                                file_text(path), sample_includes());
    ASSERT_TRUE(result.program) << error_listing(result, "x.rac");
    const auto hash_of = [](const std::vector<std::uint8_t>& bytes) {
      std::uint64_t hash = 0xcbf29ce484222325;
      for (std::uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3;
      return hash;
    };
    const std::vector<std::uint8_t> bytes = write_rac_version(*result.program, 4);
    EXPECT_EQ(bytes.size(), fixed[i].size);
    EXPECT_EQ(hash_of(bytes), fixed[i].fnv1a) << std::hex << "now 0x" << hash_of(bytes);
    const std::vector<std::uint8_t> wide = write_rac(*result.program);
    EXPECT_EQ(wide.size(), fixed[i].wide_size);
    EXPECT_EQ(hash_of(wide), fixed[i].wide_fnv1a) << std::hex << "now 0x" << hash_of(wide);
  }
}

// The robots in the player's guide (its ```rbc blocks) compile as printed.
TEST(Samples, TheGuidesExamplesCompile) {
  const std::string guide = file_text(GEARFRAY_ROBOT_GUIDE);
  const std::string opening = "```rbc\n";
  int examples = 0;
  for (std::size_t at = guide.find(opening); at != std::string::npos;
       at = guide.find(opening, at + 1)) {
    const std::size_t start = at + opening.size();
    const std::size_t end = guide.find("```", start);
    ASSERT_NE(end, std::string::npos);
    const std::string source = guide.substr(start, end - start);
    const CompileResult result = compile_source("GUIDE", "GUIDE.RBC", source, sample_includes());
    EXPECT_TRUE(result.program) << error_listing(result, "GUIDE.rac") << source;
    ++examples;
  }
  EXPECT_GE(examples, 3);
}

}  // namespace
}  // namespace gearfray::robots
