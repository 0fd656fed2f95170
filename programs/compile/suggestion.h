// "Did you mean": the nearest of the names a robot could have meant, for a
// name that the compiler does not know.
#ifndef GEARFRAY_PROGRAMS_COMPILE_SUGGESTION_H
#define GEARFRAY_PROGRAMS_COMPILE_SUGGESTION_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gearfray::robots {

// The number of single-letter insertions, deletions and replacements, and
// swaps of neighbouring letters, that turn `a` into `b`, letter case aside.
std::size_t edit_distance(std::string_view a, std::string_view b);

// The names that robot source `text` declares with const, var and func,
// function parameters included, as written.
std::vector<std::string> declared_names(std::string_view text);

// The words of the language: its keywords and built-in functions.
std::vector<std::string> language_words();

// The candidate nearest to `wanted`, when it is close enough to be a
// misspelling (one edit in a short name, up to a third of a longer one);
// never `wanted` itself. Of equally near ones, the first.
std::optional<std::string> closest_name(std::string_view wanted,
                                        const std::vector<std::string>& candidates);

}  // namespace gearfray::robots

#endif
