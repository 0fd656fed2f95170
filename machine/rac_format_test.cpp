/*
 * Tests the .rac writer and loader end to end. Programs compiled from small sources are written
 * and loaded back, then compared field by field. They are also written at older format versions to
 * show how each version loads. Some are damaged on purpose to show that each kind of corruption is
 * refused with its own message. The helpers compile a source, reseal a changed body so its
 * checksum passes again, and collect the loader's refusal text. Some loaded programs also run on a
 * RecordingWorld, to compare behaviour across versions and to show that forged data faults the
 * robot.
 */
#include "machine/rac_format.h"

#include <gtest/gtest.h>

#include <random>

#include "machine/recording_world.h"
#include "lang/test_support.h"
#include "machine/widen.h"

namespace gearfray::robots {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The default robot has two globals, one of them a four-cell array, plus a helper and main; later
// tests rely on this shape (five global cells, a global named "seen" of size 4, and turn on the
// third line).
const char* const kRobot =
    "const STEP = 20;\n"
    "var dir; var seen[4];\n"
    "func turn(d) { return (d + STEP) % 360; }\n"
    "func main() {\n"
    "  while true {\n"
    "    var r = scan(dir, 10);\n"
    "    if r > 0 { fire(dir, r); seen[0] += 1; } else { dir = turn(dir); }\n"
    "  }\n"
    "}\n";

// A compile failure is reported as a test failure with the full error listing. An empty Program is
// still returned, so the caller carries on.
Program compiled(const std::string& source = kRobot) {
  CompileResult result = testing::compile_text(source);
  EXPECT_TRUE(result.program) << error_listing(result, "TEST.rac");
  return result.program.value_or(Program{});
}

// Puts the checksum right again after a change to the body, so that the
// loader's later checks are reached.
void reseal(Bytes& bytes) {
  // The checksum covers only the bytes after the header, so the four checksum bytes themselves are
  // not part of the sum.
  const std::uint32_t sum =
      rac_checksum(std::span<const std::uint8_t>(bytes).subspan(kRacHeaderSize));
  // Stores the sum little-endian at offsets 12 to 15: a sum of 0x11223344 becomes the bytes 44,
  // 33, 22, 11.
  for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<std::uint8_t>(sum >> (8 * i));
}

// The bytes must be refused; an accepted file fails the test, and whatever error text the result
// holds is returned.
std::string refusal(const Bytes& bytes) {
  const LoadResult result = load_rac(bytes);
  EXPECT_FALSE(result) << "a broken file was accepted";
  return result.error;
}

// Round trip with the current writer: names, globals, functions, source files, code and line
// lookups all survive.
TEST(RacFile, KeepsEverythingThroughWriteAndLoad) {
  const Program program = compiled();
  const LoadResult loaded = load_rac(write_rac(program));
  ASSERT_TRUE(loaded) << loaded.error;
  // Its wide instructions spelled out are the compiler's own.
  const Program back = narrow(*loaded.program);
  EXPECT_EQ(back.robot_name, "TEST");
  // dir takes one cell and seen takes four.
  EXPECT_EQ(back.global_cells, 5u);
  ASSERT_EQ(back.globals.size(), 2u);
  EXPECT_EQ(back.globals[1].name, "seen");
  EXPECT_EQ(back.globals[1].size, 4u);
  ASSERT_EQ(back.functions.size(), program.functions.size());
  for (std::size_t i = 0; i < back.functions.size(); ++i) {
    EXPECT_EQ(back.functions[i].name, program.functions[i].name);
    EXPECT_EQ(back.functions[i].entry, program.functions[i].entry);
    EXPECT_EQ(back.functions[i].locals, program.functions[i].locals);
  }
  EXPECT_EQ(back.files, std::vector<std::string>{"TEST.RBC"});
  ASSERT_EQ(back.code.size(), program.code.size());
  for (std::size_t i = 0; i < back.code.size(); ++i) {
    const Instruction& in = program.code[i];
    // A loaded kConst holds the constant's value rather than its index into the constant pool, so
    // the expected operand is looked up.
    const Cell a = in.op == Op::kConst ? program.constants[in.a] : in.a;
    EXPECT_EQ(back.code[i].op, in.op);
    EXPECT_EQ(back.code[i].a, a) << "instruction " << i;
  }
  // functions[1] is turn, declared on the source's third line.
  EXPECT_EQ(source_place(back, back.functions[1].entry).line, 3u);
  // An instruction one past main's entry still maps back to main.
  EXPECT_EQ(function_at(back, back.functions[2].entry + 1)->name, "main");
}

// Version 5 holds the compiler's code in wide instructions: fewer of them,
// which spell out as version 4's, with the same stack for every function.
TEST(RacFile, VersionFiveSpellsOutAsVersionFour) {
  const Program program = compiled();
  const LoadResult wide = load_rac(write_rac_version(program, 5));
  const LoadResult narrow_file = load_rac(write_rac_version(program, 4));
  ASSERT_TRUE(wide && narrow_file) << wide.error << narrow_file.error;
  // Wide instructions merge several narrow ones, so the version-5 code is strictly shorter.
  EXPECT_LT(wide.program->code.size(), narrow_file.program->code.size());
  EXPECT_TRUE(has_wide_instructions(*wide.program));
  EXPECT_FALSE(has_wide_instructions(*narrow_file.program));
  std::vector<std::uint32_t> first_part;
  // first_part receives, for each wide instruction, the index of the first narrow instruction it
  // spells out as.
  const Program spelled = narrow(*wide.program, &first_part);
  ASSERT_EQ(spelled.code.size(), narrow_file.program->code.size());
  for (std::size_t i = 0; i < spelled.code.size(); ++i) {
    SCOPED_TRACE("instruction " + std::to_string(i));
    const Instruction& want = narrow_file.program->code[i];
    EXPECT_EQ(spelled.code[i].op, want.op);
    EXPECT_EQ(spelled.code[i].a, want.a);
    EXPECT_EQ(spelled.code[i].b, want.b);
  }
  for (std::size_t i = 0; i < spelled.functions.size(); ++i) {
    EXPECT_EQ(spelled.functions[i].entry, narrow_file.program->functions[i].entry);
    // Widening leaves each function's stack limit unchanged.
    EXPECT_EQ(wide.program->functions[i].max_stack, narrow_file.program->functions[i].max_stack);
  }
  // Each instruction comes from the line its first part comes from.
  for (std::uint32_t pc = 0; pc < wide.program->code.size(); ++pc) {
    // Each wide instruction's line is looked up through its first narrow part.
    EXPECT_EQ(source_place(*wide.program, pc).line,
              source_place(*narrow_file.program, first_part[pc]).line)
        << "instruction " << pc;
  }
}

// A wide instruction is checked as its parts are, and named by its own
// place in the file; a file older than version 5 holds none.
TEST(RacLoader, RefusesWideInstructionsItCannotRun) {
  // The version byte is changed but the wide opcodes stay. reseal makes the checksum pass, so the
  // refusal has to come from the opcode check.
  Bytes old_version = write_rac_version(compiled(), 5);
  old_version[4] = 4;
  reseal(old_version);
  EXPECT_NE(refusal(old_version).find("has an opcode that version 4 does not have"), std::string::npos);

  // widen gives this loop a kSetLocalC and a kJumpNotLessLC; the ASSERT_LT lines confirm each one
  // was found.
  const Program wide =
      widen(compiled("var g; func main() { var x = 1; while x < 3 { x += 1; } g = x; }"));
  std::uint32_t pc = 0;
  while (pc < wide.code.size() && wide.code[pc].op != Op::kSetLocalC) ++pc;
  ASSERT_LT(pc, wide.code.size());
  Program outside = wide;
  // 99 lies far past main's frame, which holds only x.
  outside.code[pc].b = 99;
  EXPECT_EQ(refusal(write_rac_version(outside, 5)),
            "corrupt code: instruction " + std::to_string(pc) + " uses a local outside its frame");
  std::uint32_t jump = 0;
  while (jump < wide.code.size() && wide.code[jump].op != Op::kJumpNotLessLC) ++jump;
  ASSERT_LT(jump, wide.code.size());
  // The targets are one before the code, far past its end, and the start of the code, which is not
  // inside main.
  for (const std::int32_t target : {-1, 100000, 0}) {
    Program away = wide;
    away.code[jump].c = target;
    EXPECT_NE(refusal(write_rac_version(away, 5)).find("jumps outside its function"), std::string::npos)
        << target;
  }
}

TEST(RacFile, BeginsWithMagicAndVersion) {
  const Bytes bytes = write_rac(compiled());
  ASSERT_GE(bytes.size(), kRacHeaderSize);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "GRAC");
  // The version is a 16-bit little-endian number at offsets 4 and 5.
  EXPECT_EQ(bytes[4] | bytes[5] << 8, kRacVersion);
}

TEST(RacLoader, RefusesEveryTruncation) {
  const Bytes bytes = write_rac(compiled());
  // Every proper prefix, down to the empty file, must be refused.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_FALSE(load_rac(cut)) << "accepted the first " << length << " bytes";
  }
  Bytes cut(bytes.begin(), bytes.end() - 1);
  // Losing just the last byte is reported as plain truncation.
  EXPECT_EQ(refusal(cut), "the file is truncated");
}

TEST(RacLoader, RefusesAForeignFile) {
  const std::string text = "func main() { }\n";
  // A source text fails the magic check as a whole file; a single changed first byte fails it the
  // same way.
  EXPECT_EQ(refusal(Bytes(text.begin(), text.end())),
            "not a compiled robot (the file does not begin with GRAC)");
  Bytes bytes = write_rac(compiled());
  bytes[0] = 'X';
  EXPECT_EQ(refusal(bytes), "not a compiled robot (the file does not begin with GRAC)");
  EXPECT_FALSE(load_rac(Bytes{}));
}

TEST(RacLoader, RefusesAVersionItDoesNotRead) {
  // Only the low byte of the version is changed. The checksum stays valid because it covers just
  // the body.
  for (std::uint8_t version : {0, 6, 255}) {
    Bytes bytes = write_rac(compiled());
    bytes[4] = version;
    EXPECT_EQ(refusal(bytes), "compiled robot format version " + std::to_string(version) +
                                  " is not one of the versions 1 to 5 that this program reads; "
                                  "compile the robot again");
  }
}

// Version 3 adds each function's local names; a version-2 file, without
// them, still loads as a second-edition robot that runs the same.
TEST(RacFile, KeepsLocalNamesFromVersionThreeAndLoadsVersionTwoWithout) {
  // sum has an array parameter, two scalars and a local array; main has one local array.
  const Program program = compiled(
      "func sum(list[], n) { var total; var i; var marks[3]; return total; }\n"
      "func main() { var seen[2]; sum(seen, 2); }\n");
  const LoadResult three = load_rac(write_rac_version(program, 3));
  ASSERT_TRUE(three) << three.error;
  const Function& sum = three.program->functions[1];
  ASSERT_EQ(sum.name, "sum");
  using L = LocalSymbol;
  // Cells are assigned in declaration order. The array parameter takes two cells (0 and 1), so n
  // is at 2, total at 3, i at 4 and marks at 5 to 7.
  EXPECT_EQ(sum.local_names, (std::vector<L>{{"list", 0, 2, L::kArrayParameter},
                                              {"n", 2, 1, L::kVariable},
                                              {"total", 3, 1, L::kVariable},
                                              {"i", 4, 1, L::kVariable},
                                              {"marks", 5, 3, L::kArray}}));
  EXPECT_EQ(three.program->functions[2].local_names, (std::vector<L>{{"seen", 0, 2, L::kArray}}));

  const Bytes two_bytes = write_rac_version(program, 2);
  EXPECT_EQ(two_bytes[4], 2);
  const LoadResult two = load_rac(two_bytes);
  ASSERT_TRUE(two) << two.error;
  // A version-2 file loads as a second-edition robot.
  EXPECT_EQ(two.program->edition, 2);
  for (const Function& f : two.program->functions) EXPECT_TRUE(f.local_names.empty()) << f.name;
  // Same code with and without the names, so the names are the only difference.
  EXPECT_EQ(two.program->code.size(), three.program->code.size());
  for (std::size_t i = 0; i < two.program->code.size(); ++i) {
    EXPECT_EQ(two.program->code[i].op, three.program->code[i].op) << i;
    EXPECT_EQ(two.program->code[i].a, three.program->code[i].a) << i;
  }
}

TEST(RacFile, TheLocalNamesChangeNothingTheRobotDoes) {
  const Program program = compiled();
  std::vector<RecordingWorld> worlds(2);
  std::vector<std::uint64_t> executed;
  const std::uint16_t versions[] = {2, 3};
  // The same program, loaded from version 2 and from version 3, runs 200 ticks on its own world.
  for (int i = 0; i < 2; ++i) {
    const LoadResult loaded = load_rac(write_rac_version(program, versions[i]));
    ASSERT_TRUE(loaded) << loaded.error;
    Robot robot(loaded.program, 7, testing::dispatch_under_test());
    // A target at distance 300 is seen only in directions divisible by 60, so the robot both fires
    // and turns.
    worlds[i].on_scan = [](Cell direction, Cell) { return direction % 60 == 0 ? 300 : 0; };
    for (Cell tick = 0; tick < 200; ++tick) {
      worlds[i].ticks = tick;
      robot.run(worlds[i], kInstructionsPerTick);
    }
    executed.push_back(robot.instructions_executed());
  }
  // Without this, two empty records would compare equal and prove nothing.
  ASSERT_FALSE(worlds[0].actions.empty());
  EXPECT_EQ(worlds[0].actions, worlds[1].actions);
  // The names must not change the instruction count either.
  EXPECT_EQ(executed[0], executed[1]);
}

TEST(RacLoader, RefusesALocalNameOutsideItsFrame) {
  Program program = compiled("func main() { var a; var b[2]; }\n");
  Function& main_function = program.functions[1];
  const std::vector<LocalSymbol> good = main_function.local_names;
  ASSERT_EQ(good.size(), 2u);
  // Four separate damages, each of which must be refused: an array grown past the frame, a cell
  // far outside it, a plain variable given two cells, and an unknown kind.
  for (auto change : std::vector<void (*)(std::vector<LocalSymbol>&)>{
           [](std::vector<LocalSymbol>& l) { l[1].size = 40; },
           [](std::vector<LocalSymbol>& l) { l[0].cell = 1000; },
           [](std::vector<LocalSymbol>& l) { l[0].size = 2; },  // a variable of two cells
           [](std::vector<LocalSymbol>& l) { l[0].kind = static_cast<LocalSymbol::Kind>(7); }}) {
    // The good names are restored first, so each change is tested alone.
    main_function.local_names = good;
    change(main_function.local_names);
    EXPECT_NE(refusal(write_rac(program)).find("corrupt local names"), std::string::npos);
  }
}

// A version-1 file is a first-edition robot: it loads as one, and it may
// hold only what the first edition had.
TEST(RacLoader, ReadsVersionOneWithTheFirstEditionsInstructions) {
  Program first = compiled();
  first.edition = 1;
  const Bytes bytes = write_rac(first);
  // A program marked as first edition is written as version 1.
  EXPECT_EQ(bytes[4] | bytes[5] << 8, 1);
  const LoadResult loaded = load_rac(bytes);
  ASSERT_TRUE(loaded) << loaded.error;
  EXPECT_EQ(loaded.program->edition, 1);
  // A fresh compile written with the default writer loads as edition 3.
  EXPECT_EQ(load_rac(write_rac(compiled())).program->edition, 3);

  // The bitwise and has no first-edition opcode.
  Program bits = compiled("func main() { var a = 3; var b = a & 1; }");
  bits.edition = 1;
  EXPECT_NE(refusal(write_rac(bits)).find("has an opcode that version 1 does not have"),
            std::string::npos);
  // print is not a first-edition built-in, so the same program fails the built-in check instead.
  Program printing = compiled("func main() { print(1); }");
  printing.edition = 1;
  EXPECT_NE(refusal(write_rac(printing)).find("calls an unknown built-in function"),
            std::string::npos);
}

TEST(RacLoader, RefusesADamagedFile) {
  Bytes bytes = write_rac(compiled());
  // One bit is flipped and the checksum is not resealed, so the checksum check reports it.
  bytes[bytes.size() / 2] ^= 0x40;
  EXPECT_EQ(refusal(bytes), "the file is damaged (its checksum does not match)");
  Bytes longer = write_rac(compiled());
  // One extra byte gets its own message, separate from the checksum one.
  longer.push_back(0);
  EXPECT_EQ(refusal(longer), "the file is damaged (bytes after its end)");
}

// A program that the compiler would never make, changed by `edit`.
std::string refusal_of(const std::function<void(Program&)>& edit) {
  // write_rac computes a fresh checksum, so each edited program reaches the content checks.
  Program program = compiled("var g; func main() { var x = 1; while x < 3 { x += 1; } g = x; }");
  edit(program);
  return refusal(write_rac(program));
}

// main is the last entry of the function table.
std::uint32_t main_entry(const Program& p) { return p.functions.back().entry; }

TEST(RacLoader, RefusesCorruptCode) {
  Program unknown = compiled();
  // kCount is one past the last real opcode.
  unknown.code[0].op = Op::kCount;
  EXPECT_EQ(refusal(write_rac(unknown)), "corrupt code: instruction 0 has an unknown opcode");

  // An add as main's first instruction finds an empty stack.
  EXPECT_NE(refusal_of([](Program& p) { p.code[main_entry(p)] = {Op::kAdd, 0, 0}; })
                .find("takes more values than the stack holds"),
            std::string::npos);
  // Instruction 0 is outside main, which is the last function.
  EXPECT_NE(refusal_of([](Program& p) { p.code[main_entry(p) + 1] = {Op::kJump, 0, 0}; })
                .find("jumps outside its function"),
            std::string::npos);
  EXPECT_NE(refusal_of([](Program& p) { p.code[main_entry(p)] = {Op::kConst, 999, 0}; })
                .find("names a constant that is not in the file"),
            std::string::npos);
  // Slot 7 is past main's single local x.
  EXPECT_NE(refusal_of([](Program& p) { p.code[main_entry(p) + 1] = {Op::kStoreLocal, 7, 0}; })
                .find("uses a local outside its frame"),
            std::string::npos);
  // The program has only one global cell, g, so this array access cannot fit.
  EXPECT_NE(refusal_of([](Program& p) {
              p.code[main_entry(p) + 1] = {Op::kStoreGlobalAt, 0, 2};
            }).find("uses a global array outside the robot's memory"),
            std::string::npos);
  EXPECT_NE(refusal_of([](Program& p) { p.code[main_entry(p)] = {Op::kCall, 0, 0}; })
                .find("calls a function that is not in the file"),
            std::string::npos);
  EXPECT_NE(refusal_of([](Program& p) { p.code[main_entry(p)] = {Op::kBuiltin, 200, 0}; })
                .find("calls an unknown built-in function"),
            std::string::npos);
  // The final return becomes a push, so control would fall off the end of main.
  EXPECT_NE(refusal_of([](Program& p) { p.code.back() = {Op::kConst, 0, 0}; })
                .find("runs off the end of its function"),
            std::string::npos);
  // Moving function 1's entry to 0 breaks the table's order.
  EXPECT_NE(refusal_of([](Program& p) { p.functions[1].entry = 0; })
                .find("corrupt function table"),
            std::string::npos);
  // The program has just one source file.
  EXPECT_NE(refusal_of([](Program& p) { p.lines.back().file = 5; }).find("corrupt line table"),
            std::string::npos);
  EXPECT_NE(refusal_of([](Program& p) { p.code[main_entry(p) + 1] = {Op::kLoadRefAt, 40, 0}; })
                .find("uses an array parameter outside its frame"),
            std::string::npos);
  EXPECT_NE(refusal_of([](Program& p) {
              p.code[main_entry(p)] = {Op::kLocalArrayRef, 0, 100};
            }).find("uses a local array outside its frame"),
            std::string::npos);
}

// A reference is a number in a local cell, and a forged .rac can put any
// number there: the machine stops the robot instead of reaching outside
// its memory.
TEST(RacLoader, AForgedArrayReferenceFaultsInsteadOfReachingOut) {
  // get reads through its array parameter; main passes b, and that makes the compiler emit a
  // kLocalArrayRef.
  Program program = compiled("func get(v[], i) { return v[i]; }\nfunc main() { var b[2]; get(b, 1); }");
  std::size_t forged = 0;
  for (std::size_t i = 0; i < program.code.size(); ++i) {
    if (program.code[i].op == Op::kLocalArrayRef) {
      // Pushes a reference far past the stack, with a size that lets any index through.
      program.code[i] = {Op::kConst, static_cast<std::int32_t>(program.constants.size()), 0};
      // The new constant's index is the pool size taken before the push.
      program.constants.push_back(kStackReference + 1000000);
      program.code.insert(program.code.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                          {Op::kConst, static_cast<std::int32_t>(program.constants.size()), 0});
      // 2147483647 is the largest int32.
      program.constants.push_back(2147483647);
      forged = i;
      break;
    }
  }
  // Zero here stands for "not found".
  ASSERT_NE(forged, 0u);
  // Later instructions moved one on: the functions and lines after it too.
  for (Function& f : program.functions)
    if (f.entry > forged) ++f.entry;
  for (LineEntry& entry : program.lines)
    if (entry.instruction > forged) ++entry.instruction;
  // A jump's a operand is an absolute instruction index, so targets past the inserted instruction
  // move on by one.
  for (Instruction& in : program.code)
    if ((in.op == Op::kJump || in.op == Op::kJumpIfZero || in.op == Op::kJumpNotLess) &&
        in.a > static_cast<std::int32_t>(forged))
      ++in.a;
  // The loader cannot see what number a reference holds, so the file is accepted. Only running it
  // shows the fault.
  const LoadResult loaded = load_rac(write_rac(program));
  ASSERT_TRUE(loaded) << loaded.error;
  Robot robot(loaded.program, 1, testing::dispatch_under_test());
  RecordingWorld world;
  EXPECT_EQ(robot.run(world, 100000).state, RobotState::kFaulted);
  EXPECT_EQ(robot.fault().reason, "an array reference points outside the robot's memory");
}

TEST(RacLoader, RefusesLineNumbersThatNoSourceHas) {
  // The cases are zero, one past the highest line, and the largest int32 and uint32 values.
  for (const std::uint32_t line : {0u, kMaxSourceLine + 1, 2147483647u, 4294967295u}) {
    EXPECT_NE(refusal_of([&](Program& p) { p.lines.back().line = line; })
                  .find("names line " + std::to_string(line) + ", which no source has"),
              std::string::npos)
        << line;
  }
  Program last_line = compiled();
  // kMaxSourceLine itself is still a valid line.
  last_line.lines.back().line = kMaxSourceLine;
  EXPECT_TRUE(load_rac(write_rac(last_line)));
}

TEST(RacLoader, RefusesJoinsWithDifferentStackDepths) {
  // jz over a push: the two ways into the last instruction differ.
  Program program = compiled("func main() { }");
  Function& main = program.functions.back();
  // main's compiled code is dropped and rebuilt by hand.
  program.code.resize(main.entry);
  program.code.push_back({Op::kConst, 0, 0});
  // Trace: the first push makes depth 1 and jz pops it to 0. The jump reaches entry+3 at depth 0,
  // while falling through adds a push and reaches it at depth 1.
  program.code.push_back({Op::kJumpIfZero, static_cast<std::int32_t>(main.entry + 3), 0});
  program.code.push_back({Op::kConst, 0, 0});
  program.code.push_back({Op::kConst, 0, 0});
  program.code.push_back({Op::kReturn, 0, 0});
  // Line entries for dropped instructions are removed, so the line table passes its own check.
  program.lines.erase(std::remove_if(program.lines.begin(), program.lines.end(),
                                     [&](const LineEntry& e) {
                                       return e.instruction >= program.code.size();
                                     }),
                      program.lines.end());
  EXPECT_NE(refusal(write_rac(program)).find("is reached with different stack depths"),
            std::string::npos);
}

// Random damage with a good checksum: the loader refuses it or the machine
// runs it safely; neither crashes (the sanitizer build checks the memory).
TEST(RacLoader, SurvivesRandomDamage) {
  const Bytes original = write_rac(compiled());
  std::mt19937 random(7);
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes bytes = original;
    // Each round changes one to four bytes.
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int c = 0; c < changes; ++c) {
      // Only body bytes are hit, so the magic, the version and the length checks still pass.
      const std::size_t at = kRacHeaderSize + random() % (bytes.size() - kRacHeaderSize);
      bytes[at] = static_cast<std::uint8_t>(random());
    }
    // reseal lets every damage reach the content checks.
    reseal(bytes);
    const LoadResult loaded = load_rac(bytes);
    if (!loaded) {
      EXPECT_FALSE(loaded.error.empty());
      continue;
    }
    ++accepted;
    Robot robot(loaded.program, 1, testing::dispatch_under_test());
    RecordingWorld world;
    // The scan always sees a target, so any path that fires is exercised.
    world.on_scan = [](Cell, Cell) { return 100; };
    for (int tick = 0; tick < 20; ++tick) robot.run(world, 500);
  }
  EXPECT_GT(accepted, 0);  // some damage only changes numbers
}

TEST(LoadRobot, FindsTheFileOfTheRobotInAnyLetterCase) {
  testing::TemporaryDirectory dir;
  const Bytes bytes = write_rac(compiled());
  // The stored name differs in case from the one asked for, in both the name and the extension.
  dir.put("Alpha.RAC", std::string(bytes.begin(), bytes.end()));
  const LoadResult loaded = load_robot("ALPHA");
  ASSERT_TRUE(loaded) << loaded.error;
  // robot_name comes from inside the file, not from its file name.
  EXPECT_EQ(loaded.program->robot_name, "TEST");
  EXPECT_EQ(load_robot("BETA").error, "cannot find the compiled robot BETA.rac in this folder");
  // A file holding only the magic; the error is prefixed with the file's name.
  dir.put("BETA.rac", "GRAC");
  EXPECT_EQ(load_robot("beta").error, "BETA.rac: the file is truncated (its header is cut short)");
  // Names that are paths, and the empty name, are refused.
  EXPECT_FALSE(load_robot("../ALPHA"));
  EXPECT_FALSE(load_robot(""));
}

}  // namespace
}  // namespace gearfray::robots
