// The two kernels of scripts/bench.sh's machine section in C++ (see
// SIEVE.RBC and TARGET.RBC), built at -O2 by the script:
//   kernels sieve|target REPS   prints the checksum and the CPU seconds
// The repetitions come from the command line, never a constant, so that
// the compiler cannot fold the work away.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

int flags[4000];
int seed = 1;

__attribute__((noinline)) int sieve(int* f, int n) {
  int count = 0;
  for (int i = 2; i <= n - 1; ++i) f[i] = 1;
  for (int i = 2; i <= n - 1; ++i) {
    if (f[i] == 1) {
      count += 1;
      for (int j = i + i; j < n; j += i) f[j] = 0;
    }
  }
  return count;
}

__attribute__((noinline)) int rand_below(int limit) {
  seed = (seed * 75 + 74) % 65537;
  return seed % limit;
}

__attribute__((noinline)) int distance2(int ax, int ay, int bx, int by) {
  int dx = ax - bx;
  int dy = ay - by;
  return dx * dx + dy * dy;
}

long long run_sieve(int reps) {
  long long checksum = 0;
  for (int r = 1; r <= reps; ++r) checksum = (checksum * 31 + sieve(flags, 4000 - r % 2) + r) % 1000003;
  return checksum;
}

long long run_target(int reps) {
  long long checksum = 0;
  for (int r = 1; r <= reps; ++r) {
    int x = rand_below(1000);
    int y = rand_below(1000);
    int best = 3000000;
    int nearest = -1;
    for (int k = 0; k <= 7; ++k) {
      int tx = rand_below(1000);
      int ty = rand_below(1000);
      int d = distance2(x, y, tx, ty);
      if (d < best) {
        best = d;
        nearest = k;
      }
    }
    checksum = (checksum + best + nearest) % 1000000;
  }
  return checksum;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kernels sieve|target REPS\n");
    return 2;
  }
  const int reps = std::atoi(argv[2]);
  const std::clock_t start = std::clock();
  long long checksum = std::strcmp(argv[1], "sieve") == 0 ? run_sieve(reps) : run_target(reps);
  std::printf("%lld %.6f\n", checksum, static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
  return 0;
}
