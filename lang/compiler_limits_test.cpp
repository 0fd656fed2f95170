// Every limit of the loader is kept by the compiler: a source that passes
// one is refused with an error at the line that passes it, never turned
// into a robot that the loader refuses; a source just inside compiles and
// loads.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "lang/compiler.h"
#include "machine/machine.h"
#include "machine/rac_format.h"
#include "lang/test_support.h"

namespace gearfray::robots {
namespace {

using testing::compile_text;
using testing::memory_includes;

// `count` include files I0.RIN ... each declaring a constant, and the
// source that includes them all, one a line from line 1.
struct ManyIncludes {
  std::string source;
  std::map<std::string, std::string> files;
};
ManyIncludes many_includes(int count) {
  ManyIncludes m;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    m.files["I" + n + ".RIN"] = "const C" + n + " = 1;\n";
    m.source += "include \"I" + n + ".RIN\";\n";
  }
  m.source += "func main() { }\n";
  return m;
}

// main() assigning the numbers first, first + 1, ... last, one a line
// from line 3.
std::string distinct_numbers(int first, int last) {
  std::string source = "var x;\nfunc main() {\n";
  for (int n = first; n <= last; ++n) source += "x = " + std::to_string(n) + ";\n";
  return source + "}\n";
}

// Calls of a function of `parameters` parameters nested `depth` deep on
// line 3: each level holds its arguments on the stack under the next.
std::string nested_wide_calls(int parameters, int depth) {
  std::string source = "func f(";
  for (int i = 0; i < parameters; ++i) source += (i ? ", p" : "p") + std::to_string(i);
  source += ") { return 0; }\nfunc main() {\n  var x = ";
  std::string arguments;
  for (int i = 1; i < parameters; ++i) arguments += "0, ";
  std::string call = "0";
  for (int level = 0; level < depth; ++level) call = "f(" + arguments + call + ")";
  return source + call + ";\n}\n";
}

void expect_refused_at(const CompileResult& result, const std::string& file, std::uint32_t line,
                       const std::string& message_start) {
  EXPECT_FALSE(result.program);
  ASSERT_FALSE(result.errors.empty());
  EXPECT_EQ(result.errors[0].file, file) << error_listing(result, "TEST.rac");
  EXPECT_EQ(result.errors[0].line, line);
  EXPECT_EQ(result.errors[0].message.substr(0, message_start.size()), message_start)
      << result.errors[0].message;
}

void expect_loads(const CompileResult& result) {
  ASSERT_TRUE(result.program) << error_listing(result, "TEST.rac");
  const LoadResult loaded = load_rac(write_rac(*result.program));
  EXPECT_TRUE(loaded) << loaded.error;
}

TEST(CompilerLimits, IncludeFilesUpToTheFileTable) {
  const int room = static_cast<int>(kMaxFiles) - 1;  // the robot's own source is one
  const ManyIncludes fits = many_includes(room);
  expect_loads(compile_text(fits.source, memory_includes(fits.files)));

  const ManyIncludes over = many_includes(room + 44);
  expect_refused_at(compile_text(over.source, memory_includes(over.files)), "TEST.RBC",
                    static_cast<std::uint32_t>(room + 1), "too many include files");
}

TEST(CompilerLimits, DistinctNumbersUpToTheConstantTable) {
  // 0 is one of them: every function returns it at its end.
  const int room = static_cast<int>(kMaxConstants);
  expect_loads(compile_text(distinct_numbers(0, room - 1)));
  expect_refused_at(compile_text(distinct_numbers(0, room + 4000)), "TEST.RBC",
                    3 + static_cast<std::uint32_t>(room), "this robot uses too many different numbers");
}

TEST(CompilerLimits, OperandStackOfEveryExpression) {
  const int wide = static_cast<int>(kMaxLocalCells) - 1;
  const int levels_that_fit = static_cast<int>(kStackCells) / wide - 1;
  expect_loads(compile_text(nested_wide_calls(wide, levels_that_fit)));
  expect_refused_at(compile_text(nested_wide_calls(wide, levels_that_fit + 2)), "TEST.RBC", 3,
                    "this needs more room for values than a robot has");
}

TEST(CompilerLimits, InstructionsAtTheLineThatPassesThem) {
  // Each include makes about one instruction a byte, as many as the
  // limit: the code passes it in the second include.
  std::string line = "x = x";
  while (line.size() < 4000) line += "+x";
  line += ";\n";
  std::string body;
  while (body.size() + line.size() < kMaxSourceBytes - 100) body += line;
  std::map<std::string, std::string> files;
  std::string source = "func main() {\n";
  for (int i = 0; i < 2; ++i) {
    files["BIG" + std::to_string(i) + ".RIN"] =
        "func big" + std::to_string(i) + "() {\nvar x;\n" + body + "}\n";
    source.insert(0, "include \"big" + std::to_string(i) + ".rin\";\n");
  }
  const CompileResult result = compile_text(source + "}\n", memory_includes(files));
  ASSERT_EQ(result.errors.size(), 1u) << error_listing(result, "TEST.rac");
  EXPECT_FALSE(result.program);
  EXPECT_GT(result.errors[0].line, 2u);
  EXPECT_NE(result.errors[0].file, "TEST.RBC");
  EXPECT_EQ(result.errors[0].message, "this robot is too big: it makes more than " +
                                          std::to_string(kMaxInstructions) + " instructions");
}

TEST(CompilerLimits, AllTheSourceTogetherIsBounded) {
  // Includes of 1 MB each: with the robot's own source, one fewer than
  // the bound holds fits.
  std::map<std::string, std::string> files;
  std::string source;
  const int fit = static_cast<int>(kMaxTotalSourceBytes / kMaxSourceBytes) - 1;
  for (int i = 0; i <= fit; ++i) {
    std::string text = "const P" + std::to_string(i) + " = 1;\n";
    text.resize(kMaxSourceBytes, ' ');
    files["P" + std::to_string(i) + ".RIN"] = text;
    source += "include \"p" + std::to_string(i) + ".rin\";\n";
  }
  expect_refused_at(compile_text(source + "func main() { }\n", memory_includes(files)), "TEST.RBC",
                    static_cast<std::uint32_t>(fit + 1), "the include files are too big together");

  source.erase(source.rfind("include"));
  expect_loads(compile_text(source + "func main() { }\n", memory_includes(files)));
}

}  // namespace
}  // namespace gearfray::robots
