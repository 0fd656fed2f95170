// The gearfray program: the real platform, then the hub.
#include <cstdio>
#include <string>

#include "platform/posix_platform.h"
#include "shell/gearfray.h"

int main() {
  std::string error;
  auto real = gearfray::PosixPlatform::create(error);
  if (!real) {
    std::fprintf(stderr, "gearfray: %s\n", error.c_str());
    return 2;
  }
  gearfray::set_platform(real.get());
  gearfray::gearfray_main();
}
