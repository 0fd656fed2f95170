// Fuzz target: the arena programs' side of the exchange files. The input is
// whatever stands in "message.dat": the match number and total must be what
// sscanf "%d %d" reads from it (the nearest limit where C leaves an
// out-of-range number undefined), read from the file as from memory. The
// same bytes, taken four at a time, are scores: "score.dat" must hold them
// as printf "%d" writes them, blanks between, and read back the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "programs/arena/exchange.h"

namespace gearfray::arena {
namespace {

using fuzz::expected_decimal;
using fuzz::require;
using fuzz::shown;

// One "%d" at `text`; `consumed` grows by the characters it read.
std::optional<int> c_scan(const char* text, int& consumed) {
  int value = 0;
  int length = 0;
  if (std::sscanf(text, "%d%n", &value, &length) != 1) return std::nullopt;
  consumed += length;
  return expected_decimal(std::string_view(text, static_cast<std::size_t>(length)), value);
}

std::optional<MatchNumber> c_match_number(const std::string& text) {
  int consumed = 0;
  std::optional<int> number = c_scan(text.c_str(), consumed);
  if (!number) return std::nullopt;
  std::optional<int> total = c_scan(text.c_str() + consumed, consumed);
  if (!total) return std::nullopt;
  return MatchNumber{*number, *total};
}

bool same(const std::optional<MatchNumber>& a, const std::optional<MatchNumber>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->number == b->number && a->total == b->total);
}

// The scratch folder of the whole run, in memory when the machine has a
// memory file system (rewriting a file on a disk file system waits for the
// disk), removed at the end. The run never leaves the folder it was started
// in: the files are named by their paths in this one.
const std::string& scratch() {
  static const struct Folder {
    std::string path;
    Folder() {
      std::string pattern = (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm")
                                                           : std::filesystem::temp_directory_path().string()) +
                            "/gearfray-fuzz-XXXXXX";
      require(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
      path = pattern;
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } folder;
  return folder.path;
}

std::string in_scratch(const char* name) { return scratch() + "/" + name; }

std::string file_text(const char* name) {
  std::ifstream in(in_scratch(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void check_match_number(const std::string& input) {
  const std::optional<MatchNumber> expected = c_match_number(input);
  require(same(parse_match_number(input), expected), "parse_match_number reads what sscanf \"%d %d\" reads",
          shown(input));
  {
    std::ofstream out(in_scratch(kMessageFile), std::ios::binary | std::ios::trunc);
    out << input;
  }
  require(same(read_match_number(scratch()), expected), "read_match_number reads message.dat as parsed",
          shown(input));
  unlink(in_scratch(kMessageFile).c_str());
  require(!read_match_number(scratch()), "no message.dat, no match number");
}

void check_scores(const std::string& input) {
  std::vector<int> scores;
  for (std::size_t at = 0; at + sizeof(int) <= input.size() && scores.size() < 5; at += sizeof(int)) {
    int score;
    std::memcpy(&score, input.data() + at, sizeof score);
    scores.push_back(score);
  }
  std::string printed;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    char number[16];
    std::snprintf(number, sizeof number, i == 0 ? "%d" : " %d", scores[i]);
    printed += number;
  }
  printed += '\n';
  require(score_text(scores) == printed, "score_text is printf \"%d\" of each score, blanks between",
          shown(score_text(scores)));
  require(write_scores(scores, scratch()), "score.dat is written");
  const std::string written = file_text(kScoreFile);
  require(written == printed, "score.dat holds score_text", shown(written));
  const char* at = written.c_str();
  for (int score : scores) {
    int read = 0;
    int length = 0;
    require(std::sscanf(at, "%d%n", &read, &length) == 1 && read == score,
            "score.dat reads back as written", shown(written));
    at += length;
  }

  const bool halted = !input.empty() && (input[0] & 1);
  require(write_stop_flag(halted, scratch()), "message.dat is written");
  require(file_text(kMessageFile) == (halted ? "1\n" : "0\n"), "the stop flag is 1 or 0 and a line end");
}

}  // namespace
}  // namespace gearfray::arena

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gearfray::arena;
  const std::string input(reinterpret_cast<const char*>(data), size);
  check_match_number(input);
  check_scores(input);
  return 0;
}
