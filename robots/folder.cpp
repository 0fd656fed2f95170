/*
 * Finds a file in the working directory whose name matches a requested one regardless of letter
 * case, and reads a file into a string held near a size limit. find_file_any_case compares names
 * through same_letters; read_file stands apart and opens the name it is given as written.
 */
#include "robots/folder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace gearfray::robots {
namespace {
namespace fs = std::filesystem;
}  // namespace

// Lengths must match before any folding, so "Abc" and "abcd" differ at once; each byte is then
// folded with std::tolower in the current C locale.
bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<std::string> find_file_any_case(std::string_view name) {
  std::error_code error;
  std::vector<std::string> matches;
  // An error opening or advancing the iterator ends the scan quietly, keeping whatever matches
  // were gathered so far.
  for (fs::directory_iterator it(".", error), end; !error && it != end; it.increment(error)) {
    std::error_code type_error;
    // Directories are skipped, and so are entries whose type cannot be read.
    if (!it->is_regular_file(type_error)) continue;
    const std::string file = it->path().filename().string();
    // An exact match wins at once; otherwise the smallest case-insensitive match in byte order is
    // taken, so asking for "Robot.r" with "ROBOT.R" and "robot.r" present gives "ROBOT.R", since
    // capitals sort first.
    if (file == name) return file;
    if (same_letters(file, name)) matches.push_back(file);
  }
  if (matches.empty()) return std::nullopt;
  return *std::min_element(matches.begin(), matches.end());
}

std::optional<std::string> read_file(const std::string& name, std::size_t limit) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  char chunk[1 << 14];
  // Reads 16384-byte chunks until more than limit bytes are held or the stream ends; for limit 10
  // and a 40000-byte file one chunk is read, and the text is then cut to 11 bytes, so a caller
  // spots an over-long file by size() > limit.
  while (text.size() <= limit && in.read(chunk, sizeof chunk).gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  // Only bad() counts as failure; reaching the end of the file sets eof and fail, and the text is
  // still returned.
  if (in.bad()) return std::nullopt;
  if (text.size() > limit + 1) text.resize(limit + 1);
  return text;
}

}  // namespace gearfray::robots
