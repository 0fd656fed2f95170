/*
 * Runs the hub: it turns sound on, shows the title for three seconds, seeds play from the clock,
 * then loops drawing the menu, reading one line and handing the chosen command the platform seams
 * it touches. The loop never returns; the program ends only through leave(), on option 7 or on end
 * of input at the menu.
 */
#include "shell/gearfray.h"

#include <optional>
#include <string>

#include "match/run_seed.h"
#include "platform/scan.h"
#include "sound/sound.h"

namespace gearfray {

namespace {

constexpr int kTitlePauseMs = 3000;

void show_title(Console& console, Clock& clock) {
  console.clear_screen();
  // goto_xy is 1-based: column 30 puts the title after 29 blanks, as the tests check.
  console.goto_xy(30, 8);
  console.print("Gearfray");
  console.goto_xy(28, 10);
  console.print("by the Gearfray developers");
  console.goto_xy(27, 12);
  console.print("Copyright (c) 2026 the developers");
  console.goto_xy(10, 24);
  console.print("Inspired by the robot-programming battle games of early PCs");
  clock.pause_ms(kTitlePauseMs);
  // Clearing here gives the menu an empty screen to draw on.
  console.clear_screen();
}

[[noreturn]] void leave(Console& console) {
  console.clear_screen();
  console.goto_xy(1, 1);
  console.print("Thank you for playing Gearfray\n");
  console.exit_program(0);
}

// Option 5: asks for fast mode, then runs the tournament. End of input
// returns to the menu, which then ends the program.
void ask_fast_and_run_tournament(Console& console, CommandRunner& commands, PlayFolder& folder,
                                 Clock& clock) {
  console.clear_screen();
  console.print("\nFast? (y/N) ");
  std::optional<std::string> line = console.read_line(kMenuLineKeep);
  // End of input returns to the menu, whose own read then ends too and leaves.
  if (!line) return;
  tournament(console, commands, folder, clock, fast_answer(line->c_str()) ? 1 : 0);
}

}  // namespace

// Only the first character counts: an empty line yields its terminator and is not fast, and " y"
// is not fast either.
bool fast_answer(const char* line) {
  char fast = line[0];
  return fast == 'y' || fast == 'Y';
}

void print_menu(Console& console) {
  static constexpr struct {
    int row;
    const char* text;
  } kOptions[] = {
      {3, "1) Create a new robot"},         {5, "2) Edit a robot's source code"},
      {7, "3) Compile a robot's source code"}, {9, "4) Run a set of matches"},
      {11, "5) Run a tournament"},          {13, "6) Edit a robot include file"},
      {15, "7) Exit"},
  };
  console.clear_screen();
  console.print("      GearFray Main Menu\n");
  for (const auto& option : kOptions) {
    console.goto_xy(10, option.row);
    console.print("%s", option.text);
  }
  // "Option: " is 8 characters long, so the answer is read from column 23.
  console.goto_xy(15, 21);
  console.print("Option: ");
}

void gearfray_main(Console& console, CommandRunner& commands, PlayFolder& folder, Clock& clock) {
  soundOn = 1;
  show_title(console, clock);
  seed_play(commands, clock);

  while (true) {
    print_menu(console);
    std::optional<std::string> line = console.read_line(kMenuLineKeep);
    if (!line) leave(console);
    std::optional<int> option = scan_decimal(*line);
    // A line that scan_decimal cannot read becomes 0, and like any number outside 1 to 7 it beeps
    // and the loop redraws the menu.
    switch (option.value_or(0)) {
      case 1:
        create(console, commands, folder);
        break;
      case 2:
        edit(console, commands, folder);
        break;
      case 3:
        compile(console, commands, folder);
        break;
      case 4:
        set(console, commands, folder, clock);
        break;
      case 5:
        ask_fast_and_run_tournament(console, commands, folder, clock);
        break;
      case 6:
        incl(console, commands, folder);
        break;
      case 7:
        // leave() does not return, so nothing falls into default.
        leave(console);
      default: beep(); break;
    }
  }
}

}  // namespace gearfray
