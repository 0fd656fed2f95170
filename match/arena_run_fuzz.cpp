// Fuzz target: the hub's side of the exchange files. The input is what an
// arena program leaves behind: "score.dat", then, after the first NUL byte,
// "message.dat" (no NUL: the arena removed "message.dat"). Every number the
// hub reads must be what fscanf "%d" reads from the same bytes (the nearest
// limit where C leaves an out-of-range number undefined), and one run must
// add exactly those scores to the totals, saturating at the 16-bit limits.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "match/arena_run.h"
#include "platform/fake_hub.h"
#include "platform/text_file.h"

namespace gearfray {
namespace {

using fuzz::clamp16;
using fuzz::expected_decimal;
using fuzz::require;
using fuzz::shown;

// At most this many numbers are read from one file: a run reads one per
// robot, and the rest of a file never matters.
constexpr int kMostReads = 8;

std::FILE* memory_stream(const std::string& bytes) {
  // fmemopen refuses an empty buffer; a buffer of one byte with nothing
  // in it to read stands in for an empty file.
  static char empty = 0;
  std::FILE* stream = bytes.empty() ? fmemopen(&empty, 1, "r") : fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
  require(stream != nullptr, "fmemopen");
  if (bytes.empty()) std::fgetc(stream);
  return stream;
}

// The next "%d" of the stream as the C library reads it.
std::optional<int> c_scan(std::FILE* stream) {
  const long before = std::ftell(stream);
  int value = 0;
  if (std::fscanf(stream, "%d", &value) != 1) return std::nullopt;
  const long after = std::ftell(stream);
  // The characters the conversion consumed, read again to judge the range.
  std::string token(static_cast<std::size_t>(after - before), '\0');
  std::fseek(stream, before, SEEK_SET);
  require(std::fread(token.data(), 1, token.size(), stream) == token.size(), "reread the number");
  return expected_decimal(token, value);
}

// TextFile::scan_int against fscanf, number by number, on the same bytes:
// the same result and the same place in the file after every read.
void check_scan_int(const std::string& bytes) {
  std::FILE* ours_stream = memory_stream(bytes);
  TextFile ours(ours_stream);
  std::FILE* c_stream = memory_stream(bytes);
  for (int read = 0; read < kMostReads; ++read) {
    std::optional<int> got = ours.scan_int();
    std::optional<int> expected = c_scan(c_stream);
    require(got == expected, "scan_int reads what fscanf \"%d\" reads", shown(bytes));
    require(std::ftell(ours_stream) == std::ftell(c_stream), "scan_int stops where fscanf stops",
            shown(bytes));
  }
  std::fclose(c_stream);
}

// What a whole run leaves in the totals: fscanf's scores added one per
// robot, a missing number adding nothing; and the stop flag.
struct Expected {
  std::array<std::int16_t, 5> totals;
  std::int16_t stop = 0;
};

Expected expected_run(const std::array<std::int16_t, 5>& before, const std::string& scores,
                      const std::optional<std::string>& message) {
  Expected expected{before};
  std::FILE* stream = memory_stream(scores);
  for (std::int16_t& total : expected.totals) {
    if (std::optional<int> score = c_scan(stream)) total = clamp16(total + clamp16(*score));
  }
  std::fclose(stream);
  if (message) {
    std::FILE* flag = memory_stream(*message);
    if (std::optional<int> stop = c_scan(flag)) expected.stop = clamp16(*stop);
    std::fclose(flag);
  }
  return expected;
}

void put(const char* name, const std::string& bytes) {
  std::FILE* file = std::fopen(name, "wb");
  require(file != nullptr, "write an exchange file", name);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::string contents(const char* name) {
  std::string text;
  if (std::FILE* file = std::fopen(name, "rb")) {
    for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(file);
  }
  return text;
}

void check_run(const std::string& input) {
  const std::size_t split = input.find('\0');
  const std::string scores = input.substr(0, split);
  std::optional<std::string> message;
  if (split != std::string::npos) message = input.substr(split + 1);

  // The match number and total, and the totals so far, vary with the input
  // and include the 16-bit limits.
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : input) hash = (hash ^ c) * 16777619u;
  const auto number = static_cast<std::int16_t>(hash);
  const auto total = static_cast<std::int16_t>(hash >> 16);
  std::array<std::int16_t, 5> totals{0, INT16_MAX, INT16_MIN, static_cast<std::int16_t>(hash >> 8), -1};
  const Expected expected = expected_run(totals, scores, message);

  FakeHub fake;
  fake.commands.on_command = [&](const std::string&) {
    char written[32];
    std::snprintf(written, sizeof written, "%d %d", number, total);
    require(contents(kMessageFile) == written, "message.dat holds \"%d %d\" of number and total",
            shown(contents(kMessageFile)));
    put(kScoreFile, scores);
    if (message) {
      put(kMessageFile, *message);
    } else {
      unlink(kMessageFile);
    }
    return kCommandRan;
  };
  ArenaRunResult run = arena_run(fake.console, fake.commands, fake.folder, "arena a b c d e ",
                                 number, total, totals, false, "failed");
  require(run.ran, "the run took place");
  require(totals == expected.totals, "each robot's total gains the score fscanf reads", shown(scores));
  require(run.stop == expected.stop, "the stop flag is fscanf's number, saturated", shown(input));
  const bool told = fake.console.output().find(kErrorOpeningMessage) != std::string::npos;
  require(told == !message.has_value(), "a missing message.dat, and only that, is reported");
}

}  // namespace
}  // namespace gearfray

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The run moves into its scratch folder: every path it was given stays
  // where it was meant.
  gearfray::fuzz::keep_paths_absolute(argc, argv);
  // The scratch folder goes to memory when the machine has a memory file
  // system: rewriting a file on a disk file system waits for the disk.
  if (access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gearfray;
  // One scratch folder for the whole run, removed at the end.
  static ScratchDirectory folder;
  const std::string input(reinterpret_cast<const char*>(data), size);
  check_scan_int(input.substr(0, input.find('\0')));
  check_run(input);
  return 0;
}
