#include "workshop/select.h"

#include <algorithm>
#include <optional>

#include "files/shown_text.h"
#include "platform/console.h"
#include "platform/play_folder.h"
#include "platform/scan.h"
#include "sound/sound.h"

namespace gearfray {

namespace {

// The number taken from an answer that holds none: out of every range the
// list can have.
constexpr std::int16_t kNoNumber = 1000;
constexpr std::int16_t kGiveUp = -1;
constexpr std::size_t kEntriesPerRow = 4;

static_assert(kNoNumber >= static_cast<std::int16_t>(kMaxPickerEntries));

// Byte by byte, as unsigned values: digits before capitals before small
// letters, and ROBOT10 before ROBOT2.
bool greater(const std::string& a, const std::string& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x > y;
  }
  return a.size() > b.size();
}

// A plain exchange sort: as many passes as entries, each comparing every
// neighbouring pair once.
void exchange_sort(std::vector<std::string>& names) {
  for (std::size_t pass = 0; pass < names.size(); ++pass) {
    for (std::size_t j = 1; j < names.size(); ++j) {
      if (greater(names[j - 1], names[j])) std::swap(names[j - 1], names[j]);
    }
  }
}

void show_heading(Console& console, std::int16_t type) {
  if (type != kRobotSources) {
    console.print("\nCurrently compiled robots available are:\n\n");
  } else {
    console.print("\nRobots with code on disk:\n\n");
  }
}

void show_list(Console& console, const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    console.print("%3d: %9s     ", static_cast<int>(i), shown_name(names[i]).c_str());
    if ((i + 1) % kEntriesPerRow == 0) console.print("\n");
  }
  console.print("\n");
  console.print("\n-1 to Abort.\n");
  console.print("\nEnter the number of the desired robot: ");
}

// The number at the start of the answer, kNoNumber when it holds none, or
// nullopt at the end of input.
std::optional<std::int16_t> read_answer(Console& console) {
  std::optional<std::string> line = console.read_line(kPickerLineKeep);
  if (!line) return std::nullopt;
  std::optional<int> number = scan_decimal(*line);
  return number ? saturate16(*number) : kNoNumber;
}

}  // namespace

std::vector<std::string> robot_list(std::vector<std::string> file_names) {
  for (std::string& name : file_names) name.erase(std::min(name.find('.'), name.size()));
  if (file_names.size() > kMaxPickerEntries) {
    // Keep the first names in sort order; the sort below orders them.
    std::partial_sort(file_names.begin(), file_names.begin() + kMaxPickerEntries,
                      file_names.end(),
                      [](const std::string& a, const std::string& b) { return greater(b, a); });
    file_names.resize(kMaxPickerEntries);
  }
  exchange_sort(file_names);
  return file_names;
}

std::string select_robot(Console& console, PlayFolder& folder, std::int16_t type) {
  console.clear_screen();
  std::vector<std::string> names =
      robot_list(folder.find_files(type != kRobotSources ? "*.rac" : "*.rbc"));
  show_heading(console, type);
  show_list(console, names);

  const auto count = static_cast<std::int16_t>(names.size());
  std::optional<std::int16_t> chosen = read_answer(console);
  while (chosen && *chosen != kGiveUp && (*chosen < kGiveUp || *chosen >= count)) {
    beep();
    console.clear_screen();
    show_heading(console, type);
    show_list(console, names);
    chosen = read_answer(console);
  }
  if (!chosen || *chosen == kGiveUp) return kAbort;
  return names[static_cast<std::size_t>(*chosen)] + " ";
}

}  // namespace gearfray
