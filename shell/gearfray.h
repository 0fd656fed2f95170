// What the modules of the hub share: the commands that the main menu
// starts, the menu itself and the sizes of the typed-answer buffers.
#ifndef GEARFRAY_SHELL_GEARFRAY_H
#define GEARFRAY_SHELL_GEARFRAY_H

#include <cstddef>
#include <cstdint>

namespace gearfray {

// The characters that an answer buffer keeps of a typed line (its size
// less the terminator).
inline constexpr std::size_t kMenuLineKeep = 255;

// The program: title screen, then the main menu until the player leaves.
[[noreturn]] void gearfray_main();
void print_menu();

// The fast-mode answer: fast when its first character is y or Y.
bool fast_answer(const char* line);

// The commands of the main menu; each runs to its end and returns.
void create();
void edit();
void compile();
void incl();
void set();
void tournament(std::int16_t fast);

}  // namespace gearfray

#endif
