// The third edition of the language: its built-ins with their edge cases,
// run on the recording world; a scan's cost by its width; the robot's own
// names hiding the built-ins'; and robots of the second edition (.rac
// version 2 and 3) keeping their built-ins and their costs.
#include <gtest/gtest.h>

#include <functional>

#include "machine/recording_world.h"
#include "lang/test_support.h"

namespace gearfray::robots {
namespace {

constexpr std::uint32_t kPlenty = 1000000;

std::vector<Cell> printed(const Robot& robot) {
  std::vector<Cell> values;
  for (const LogEntry& entry : robot.log()) values.push_back(entry.value);
  return values;
}

struct BuiltinCase {
  const char* name;
  const char* body;  // of main()
  std::function<void(RecordingWorld&)> set_up;
  std::vector<Cell> printed;
  // Checks what the robot did to the world, when there is something to check.
  std::function<void(const RecordingWorld&, const Robot&)> check;
};

void nothing(RecordingWorld&) {}

const BuiltinCase kBuiltins[] = {
    {"SensesAloneInTheWorld",
     "print(reload()); print(heard()); print(heard_time()); print(pinged()); print(pinged_time());"
     "print(target_damage()); print(shell_damage()); print(shell_time()); print(died());"
     "print(died_time()); print(sender()); print(message(1)); print(match_number()); print(matches());",
     nothing, {0, -1, -1, -1, -1, -1, 0, -1, -1, -1, -1, -1, 1, 1}, nullptr},
    {"SensesPassTheWorldsAnswers",
     "print(reload()); print(heard()); print(heard_time()); print(pinged()); print(pinged_time());"
     "print(target_damage()); print(shell_damage()); print(shell_time()); print(died());"
     "print(died_time());",
     [](RecordingWorld& w) {
       w.reload_ticks = 17;
       w.heard_direction = 359;
       w.heard_tick = 12;
       w.pinged_direction = 0;
       w.pinged_tick = 40;
       w.seen_damage = 30;
       w.last_shell_damage = 8;
       w.last_shell_tick = 77;
       w.died_id = 4;
       w.died_tick = 500;
     },
     {17, 359, 12, 0, 40, 30, 8, 77, 4, 500}, nullptr},
    {"FireWithAPowerBringsEachValueIntoRange",
     "print(fire(370, 800, 0)); print(fire(-90, -5, 9)); print(fire(45, 300, 2)); fire(10, 20);",
     nothing, {1, 1, 1},
     [](const RecordingWorld& w, const Robot&) {
       using A = RecordingWorld::Action;
       using K = RecordingWorld::Kind;
       EXPECT_EQ(w.actions, (std::vector<A>{{K::kFire, 10, 700, 1}, {K::kFire, 270, 0, 3},
                                           {K::kFire, 45, 300, 2}, {K::kFire, 10, 20, 0}}));
     }},
    {"FireWithAPowerWhileReloading", "print(fire(0, 100, 3));",
     [](RecordingWorld& w) { w.cannon_ready = false; }, {0}, nullptr},
    {"TeammateAsksOnlyAboutIdsThatCanPlay",
     "print(teammate(3)); print(teammate(2)); print(teammate(0)); print(teammate(6));"
     "print(teammate(-1)); print(teammate(5));",
     [](RecordingWorld& w) { w.mates = {3, 5}; }, {1, 0, 0, 0, 0, 1},
     [](const RecordingWorld& w, const Robot&) {
       EXPECT_EQ(w.teammate_asked, (std::vector<Cell>{3, 2, 5}));
     }},
    {"SendOfOneToFourValues",
     "print(send(9)); print(send(1, 2)); print(send(1, 2, 3)); print(send(-1, 0, 2147483647, 4));",
     [](RecordingWorld& w) { w.team_mates = 2; }, {2, 2, 2, 2},
     [](const RecordingWorld& w, const Robot&) {
       EXPECT_EQ(w.sent, std::vector<Cell>{9});
       EXPECT_EQ(w.messages_sent,
                 (std::vector<std::vector<Cell>>{{1, 2}, {1, 2, 3}, {-1, 0, 2147483647, 4}}));
     }},
    {"ReceiveThenSenderAndValues",
     "print(receive()); print(sender()); print(message(1)); print(message(3)); print(message(4));"
     "print(message(0)); print(message(5)); print(receive()); print(sender()); print(message(1));"
     "print(receive()); print(sender());",
     [](RecordingWorld& w) {
       w.mail = {{3, {7, 8, 9}}, {5, {-4}}};
     },
     // The last receive finds none and leaves the last message's sender.
     {7, 3, 7, 9, 0, -1, -1, -4, 5, -4, -1, 5},
     [](const RecordingWorld& w, const Robot&) {
       EXPECT_EQ(w.message_asked, (std::vector<Cell>{1, 3, 4, 1}));
     }},
    {"KeepAndKeptUseSlotsZeroToSixtyThree",
     "print(kept(0)); print(keep(0, 42)); print(kept(0)); print(keep(63, -5)); print(kept(63));"
     "print(keep(64, 1)); print(keep(-1, 1)); print(kept(64)); print(kept(-1)); print(kept(1));",
     nothing, {0, 1, 42, 1, -5, 0, 0, 0, 0, 0},
     [](const RecordingWorld&, const Robot& robot) {
       EXPECT_EQ(robot.memory().slots[0], 42);
       EXPECT_EQ(robot.memory().slots[63], -5);
       EXPECT_TRUE(robot.memory().written[0]);
       EXPECT_TRUE(robot.memory().written[63]);
       EXPECT_FALSE(robot.memory().written[1]);
     }},
};

class ThirdEditionBuiltins : public ::testing::TestWithParam<BuiltinCase> {};

TEST_P(ThirdEditionBuiltins, RunOnTheRecordingWorld) {
  const BuiltinCase& c = GetParam();
  const auto program = testing::build(std::string("func main() {\n") + c.body + "\n}\n");
  ASSERT_TRUE(program);
  RecordingWorld world;
  c.set_up(world);
  Robot robot(program, 1, testing::dispatch_under_test());
  robot.run(world, kPlenty);
  EXPECT_EQ(robot.state(), RobotState::kHalted) << robot.fault().describe();
  EXPECT_EQ(printed(robot), c.printed);
  if (c.check) c.check(world, robot);
}

INSTANTIATE_TEST_SUITE_P(Table, ThirdEditionBuiltins, ::testing::ValuesIn(kBuiltins),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThirdEditionContext, MatchNumbersAndMemoryComeFromTheRunner) {
  const auto program = testing::build(
      "func main() { print(match_number()); print(matches()); print(kept(5)); keep(6, 1); }");
  ASSERT_TRUE(program);
  auto memory = std::make_shared<RobotMemory>();
  memory->slots[5] = 99;
  Robot robot(program, 1, testing::dispatch_under_test());
  robot.set_context(MatchContext{3, 10, memory});
  RecordingWorld world;
  robot.run(world, kPlenty);
  EXPECT_EQ(printed(robot), (std::vector<Cell>{3, 10, 99}));
  // The runner reads back what the robot kept.
  EXPECT_EQ(memory->slots[6], 1);
  EXPECT_TRUE(memory->written[6]);
  EXPECT_FALSE(memory->written[5]);
}

// A third-edition scan costs scan_cost(width) of the tick's budget, the
// width brought into 0..kMaxScanWidth first; next_cost() says so before it
// runs, and a budget one short of it runs nothing.
TEST(ThirdEditionScanCost, GrowsWithTheWidth) {
  struct Case {
    Cell width;  // as the robot gives it
    std::uint32_t cost;
  } cases[] = {{0, 20}, {1, 30}, {2, 40}, {5, 70}, {10, 120}, {-3, 20}, {25, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width));
    const auto program =
        testing::build("func main() { scan(90, " + std::to_string(c.width) + "); }");
    ASSERT_TRUE(program);
    Robot robot(program, 1, testing::dispatch_under_test());
    RecordingWorld world;
    // Up to the scan: the start-up call, the two values.
    while (robot.next_cost() == 1 && robot.state() == RobotState::kRunning) robot.run(world, 1);
    EXPECT_EQ(robot.next_cost(), c.cost);
    EXPECT_EQ(robot.run(world, c.cost - 1).executed, 0u);
    EXPECT_TRUE(world.actions.empty());
    EXPECT_EQ(robot.run(world, c.cost).executed, c.cost);
    ASSERT_EQ(world.actions.size(), 1u);
    EXPECT_EQ(world.actions[0].amount, std::clamp(c.width, Cell{0}, kMaxScanWidth));
  }
}

// How many scans of one width fit in a tick: a full circle of wide scans
// takes more than two ticks, a narrow track leaves room for much else.
TEST(ThirdEditionScanCost, ATicksBudgetHoldsFewWideScansAndManyNarrowOnes) {
  // Each round is the scan and four steps (its two values, the pop of its
  // result, the jump back): 124, 44 and 24 instructions.
  for (const auto& [width, scans] : {std::pair{10, 8}, std::pair{2, 22}, std::pair{0, 41}}) {
    SCOPED_TRACE("width " + std::to_string(width));
    const auto program = testing::build("func main() { while true { scan(0, " +
                                        std::to_string(width) + "); } }");
    ASSERT_TRUE(program);
    Robot robot(program, 1, testing::dispatch_under_test());
    RecordingWorld world;
    robot.run(world, kInstructionsPerTick);
    EXPECT_EQ(world.actions.size(), static_cast<std::size_t>(scans));
  }
}

// A robot compiled by the second edition (version 2 or 3) pays kScanCost
// for any width and calls none of the third edition's built-ins.
TEST(SecondEditionRobots, KeepTheirScanCostAndBuiltins) {
  const CompileResult compiled = testing::compile_text("func main() { while true { scan(0, 0); } }");
  ASSERT_TRUE(compiled.program);
  for (const std::uint16_t version : {2, 3}) {
    SCOPED_TRACE("version " + std::to_string(version));
    const LoadResult loaded = load_rac(write_rac_version(*compiled.program, version));
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(loaded.program->edition, 2);
    Robot robot(loaded.program, 1, testing::dispatch_under_test());
    RecordingWorld world;
    robot.run(world, 3);
    EXPECT_EQ(robot.next_cost(), static_cast<std::uint32_t>(kScanCost));
  }
  const CompileResult newer = testing::compile_text("func main() { print(reload()); }");
  ASSERT_TRUE(newer.program);
  for (const std::uint16_t version : {2, 3}) {
    const LoadResult refused = load_rac(write_rac_version(*newer.program, version));
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error.find("calls an unknown built-in function"), std::string::npos)
        << refused.error;
  }
  EXPECT_TRUE(load_rac(write_rac(*newer.program)));
}

// A name that the robot declares may be a built-in's: the robot's own wins
// where it is seen, so a source written before a built-in came compiles
// and runs as it did. Each prints what it would have printed.
TEST(OwnNames, HideTheBuiltinsOfTheirName) {
  struct Case {
    const char* name;
    const char* source;
    std::vector<Cell> printed;
  } cases[] = {
      {"global variables",
       "var heard; var kept; var message[3];\n"
       "func main() { heard = 4; kept = heard * 2; message[2] = kept; print(message[2] + heard); }\n",
       {12}},
      {"locals and parameters",
       "func twice(min, reload) { return min + reload; }\n"
       "func main() { var send = 3; var keep; keep = twice(send, 4); print(keep); }\n",
       {7}},
      {"a function named like a built-in is the robot's own",
       "func send(a, b, c) { print(a * 100 + b * 10 + c); return 5; }\n"
       "func fire(x) { return -x; }\n"
       "func scan(d, w) { return d + w; }\n"
       "func main() { print(send(1, 2, 3)); print(fire(9)); print(scan(2, 3)); }\n",
       {123, 5, -9, 5}},
      {"a constant",
       "const matches = 7;\n"
       "func main() { print(matches); }\n",
       {7}},
      {"the built-in is back outside the local's scope",
       "func main() { if true { var max = 1; print(max); } print(max(2, 8)); }\n",
       {1, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto program = testing::build(c.source);
    ASSERT_TRUE(program);
    Robot robot(program, 1, testing::dispatch_under_test());
    RecordingWorld world;
    robot.run(world, kPlenty);
    EXPECT_EQ(robot.state(), RobotState::kHalted) << robot.fault().describe();
    EXPECT_EQ(printed(robot), c.printed);
    EXPECT_TRUE(world.actions.empty()) << "the robot's own scan and fire touch no world";
  }
}

}  // namespace
}  // namespace gearfray::robots
