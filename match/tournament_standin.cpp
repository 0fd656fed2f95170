// A stand-in for the arena program `fast`, for the tournament benchmark:
// it plays nothing and only writes the files that `fast` leaves
// (standin_files.h) for the robots on its command line.
#include <string>
#include <vector>

#include "match/standin_files.h"

int main(int argc, char** argv) {
  std::vector<std::string> robots(argv + (argc > 0 ? 1 : 0), argv + argc);
  return gearfray::standin::write_files(robots) ? 0 : 1;
}
