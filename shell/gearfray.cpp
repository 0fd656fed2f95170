#include "shell/gearfray.h"

#include <optional>
#include <string>

#include "match/run_seed.h"
#include "platform/platform.h"
#include "platform/scan.h"
#include "sound/sound.h"

namespace gearfray {

namespace {

constexpr int kTitlePauseMs = 3000;

void show_title() {
  Platform& screen = platform();
  screen.clear_screen();
  screen.goto_xy(30, 8);
  print("Gearfray");
  screen.goto_xy(28, 10);
  print("by the Gearfray developers");
  screen.goto_xy(27, 12);
  print("Copyright (c) 2026 the developers");
  screen.goto_xy(10, 24);
  print("Inspired by the robot-programming battle games of early PCs");
  screen.pause_ms(kTitlePauseMs);
  screen.clear_screen();
}

[[noreturn]] void leave() {
  platform().clear_screen();
  platform().goto_xy(1, 1);
  print("Thank you for playing Gearfray\n");
  platform().exit_program(0);
}

// Option 5: asks for fast mode, then runs the tournament. End of input
// returns to the menu, which then ends the program.
void ask_fast_and_run_tournament() {
  platform().clear_screen();
  print("\nFast? (y/N) ");
  std::optional<std::string> line = platform().read_line(kMenuLineKeep);
  if (!line) return;
  tournament(fast_answer(line->c_str()) ? 1 : 0);
}

}  // namespace

bool fast_answer(const char* line) {
  char fast = line[0];
  return fast == 'y' || fast == 'Y';
}

void print_menu() {
  static constexpr struct {
    int row;
    const char* text;
  } kOptions[] = {
      {3, "1) Create a new robot"},         {5, "2) Edit a robot's source code"},
      {7, "3) Compile a robot's source code"}, {9, "4) Run a set of matches"},
      {11, "5) Run a tournament"},          {13, "6) Edit a robot include file"},
      {15, "7) Exit"},
  };
  Platform& screen = platform();
  screen.clear_screen();
  print("      GearFray Main Menu\n");
  for (const auto& option : kOptions) {
    screen.goto_xy(10, option.row);
    print("%s", option.text);
  }
  screen.goto_xy(15, 21);
  print("Option: ");
}

void gearfray_main() {
  soundOn = 1;
  show_title();
  seed_play();

  while (true) {
    print_menu();
    std::optional<std::string> line = platform().read_line(kMenuLineKeep);
    if (!line) leave();
    std::optional<int> option = scan_decimal(*line);
    switch (option.value_or(0)) {
      case 1: create(); break;
      case 2: edit(); break;
      case 3: compile(); break;
      case 4: set(); break;
      case 5: ask_fast_and_run_tournament(); break;
      case 6: incl(); break;
      case 7: leave();
      default: beep(); break;
    }
  }
}

}  // namespace gearfray
