// Fuzz target: every conversion the hub applies to a typed answer, judged by
// the C library. The input is what the player types: it is read line by line
// as the real keyboard reads it (standard input), and the whole input and
// every line go through the "%d" conversion, the match count and slot of the
// match set's option line and the fast-mode answer. Each result must be what
// sscanf gives wherever C defines it, and the nearest limit where C leaves
// an out-of-range number undefined.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "match/match_set.h"
#include "platform/posix_platform.h"
#include "platform/scan.h"
#include "shell/gearfray.h"
#include "workshop/select.h"

namespace gearfray {
namespace {

using fuzz::clamp16;
using fuzz::expected_decimal;
using fuzz::require;
using fuzz::shown;

// "%d" on the text; nullopt when sscanf converts nothing.
std::optional<int> c_decimal(const char* text) {
  int value = 0;
  int consumed = 0;
  if (std::sscanf(text, "%d%n", &value, &consumed) != 1) return std::nullopt;
  return expected_decimal(std::string_view(text, static_cast<std::size_t>(consumed)), value);
}

void check_scan_decimal(const std::string& text) {
  std::optional<int> ours = scan_decimal(text);
  std::optional<int> c = c_decimal(text.c_str());
  require(ours.has_value() == c.has_value(), "scan_decimal finds a number when sscanf does", shown(text));
  if (c) require(*ours == *c, "scan_decimal gives sscanf's number or the nearest limit", shown(text));
}

// The option line of the match set: "n" skips two characters and reads a
// count, 0 when there is none; "r" takes the third character as a digit.
void check_option_line(const std::string& line) {
  std::int16_t count = 0;
  if (line.size() > 2) {
    if (std::optional<int> c = c_decimal(line.c_str() + 2)) count = clamp16(*c);
  }
  require(match_count(line) == count, "match_count is sscanf's count cut to 16 bits", shown(line));

  int slot = -1;
  char third = 0;
  if (line.size() > 2 && std::sscanf(line.c_str() + 2, "%c", &third) == 1 && third >= '0' &&
      third <= '9') {
    slot = third - '0';
  }
  require(removal_slot(line) == slot, "removal_slot is the third character as a digit", shown(line));
}

void check_fast_answer(const std::string& line) {
  char first = 0;
  const bool fast = std::sscanf(line.c_str(), "%c", &first) == 1 && (first == 'y' || first == 'Y');
  require(fast_answer(line.c_str()) == fast, "fast_answer is \"%c\" equal to y or Y", shown(line));
}

void check_conversions(const std::string& text) {
  check_scan_decimal(text);
  check_option_line(text);
  check_fast_answer(text);
}

// The lines of `input` as the player typed them: each without its line end
// ("\n", or "\r\n"), cut to its first `keep` characters.
std::vector<std::string> typed_lines(const std::string& input, std::size_t keep) {
  std::vector<std::string> lines;
  if (input.empty()) return lines;
  std::FILE* stream = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
  require(stream != nullptr, "fmemopen");
  char* buffer = nullptr;
  std::size_t capacity = 0;
  ssize_t length;
  while ((length = getline(&buffer, &capacity, stream)) != -1) {
    std::string line(buffer, static_cast<std::size_t>(length));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > keep) line.resize(keep);
    lines.push_back(line);
  }
  std::free(buffer);
  std::fclose(stream);
  return lines;
}

// The lines that the real keyboard (standard input) gives read_line(keep)
// for `input`, up to the end of input.
std::vector<std::string> keyboard_lines(int input_fd, std::size_t keep) {
  require(lseek(input_fd, 0, SEEK_SET) == 0, "rewind the typed input");
  require(dup2(input_fd, STDIN_FILENO) == STDIN_FILENO, "typed input as standard input");
  std::string error;
  std::unique_ptr<PosixPlatform> keyboard = PosixPlatform::create(error);
  require(keyboard != nullptr, "PosixPlatform::create", error);
  std::vector<std::string> lines;
  while (std::optional<std::string> line = keyboard->read_line(keep)) {
    require(line->size() <= keep, "read_line keeps at most keep characters");
    lines.push_back(*line);
  }
  return lines;
}

}  // namespace
}  // namespace gearfray

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The keyboard's platform opens no sound device.
  setenv("GEARFRAY_SOUND", "off", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gearfray;
  const std::string input(reinterpret_cast<const char*>(data), size);
  check_conversions(input);

  static const int input_fd = memfd_create("typed-input", 0);
  require(input_fd >= 0, "memfd_create");
  require(ftruncate(input_fd, 0) == 0, "empty the typed input");
  require(pwrite(input_fd, input.data(), input.size(), 0) == static_cast<ssize_t>(input.size()),
          "write the typed input");

  for (std::size_t keep : {std::size_t{1}, kOptionLineKeep, kPickerLineKeep, kMenuLineKeep}) {
    const std::vector<std::string> expected = typed_lines(input, keep);
    const std::vector<std::string> read = keyboard_lines(input_fd, keep);
    require(read.size() == expected.size(), "read_line gives one answer per typed line", shown(input));
    for (std::size_t i = 0; i < read.size(); ++i) {
      require(read[i] == expected[i], "read_line gives the typed line without its line end, cut to keep",
              shown(read[i]) + " for " + shown(expected[i]) + " keep " + std::to_string(keep));
      check_conversions(read[i]);
    }
  }
  return 0;
}
