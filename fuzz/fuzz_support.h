// What the fuzz targets share: a check that stops the run with the input
// saved when it fails, and the C library as the judge of "%d".
#ifndef GEARFRAY_FUZZ_FUZZ_SUPPORT_H
#define GEARFRAY_FUZZ_FUZZ_SUPPORT_H

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace gearfray::fuzz {

// For a target whose code works in the current folder and so moves into a
// scratch folder: called from LLVMFuzzerInitialize, before libFuzzer reads
// its command line, it makes every path on it absolute (the corpus
// folders, an input to replay, the paths of -artifact_prefix= and the
// like), and gives the artifacts the folder the run started in when no
// prefix is given, so that a relative corpus is found and a crash's input
// is saved where it was asked for, wherever the target has moved since.
inline void keep_paths_absolute(int* argc, char*** argv) {
  static std::vector<std::string> words;
  static std::vector<char*> pointers;
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr) return;
  const std::string folder = std::string(here) + "/";
  auto absolute = [&](const std::string& path) { return path.empty() || path[0] == '/' ? path : folder + path; };
  bool prefix_given = false;
  for (int i = 0; i < *argc; ++i) {
    std::string word = (*argv)[i];
    if (i > 0 && !word.empty() && word[0] != '-') {
      word = absolute(word);
    } else {
      for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-features_dir=",
                               "-merge_control_file=", "-seed_inputs=", "-stop_file=", "-mutation_graph_file="}) {
        const std::string_view name(flag);
        if (word.compare(0, name.size(), name) != 0) continue;
        std::string path = word.substr(name.size());
        if (name == "-artifact_prefix=") {
          prefix_given = true;
          // A prefix, not a folder: "crashes/x-" names files crashes/x-*.
          path = path.empty() ? folder : absolute(path);
        } else {
          path = absolute(path);
        }
        word = std::string(name) + path;
      }
    }
    words.push_back(word);
  }
  if (!prefix_given) words.push_back("-artifact_prefix=" + folder);
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(words.size());
  *argv = pointers.data();
}

// A failed check prints what disagreed and aborts; libFuzzer reports the
// abort as a crash and writes the input that caused it.
inline void require(bool holds, const char* what, std::string_view detail = {}) {
  if (holds) return;
  std::fprintf(stderr, "FUZZ CHECK FAILED: %s\n", what);
  if (!detail.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// The number that "%d" should give after the C library read `c_value` from
// `token` (the characters its conversion consumed): inside the int range,
// the C library's own value; outside it, where C leaves the result
// undefined, the nearest limit, never a wrapped value.
inline int expected_decimal(std::string_view token, int c_value) {
  const std::string text(token);
  errno = 0;
  const long long wide = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || wide > INT_MAX || wide < INT_MIN) return wide < 0 ? INT_MIN : INT_MAX;
  require(wide == c_value, "strtoll and sscanf read the same number", text);
  return c_value;
}

inline std::int16_t clamp16(long long value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<std::int16_t>(value);
}

// Text for a failure report: the bytes with anything unprintable escaped.
inline std::string shown(std::string_view bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      text.push_back(static_cast<char>(c));
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      text += escape;
    }
  }
  return text;
}

}  // namespace gearfray::fuzz

#endif
