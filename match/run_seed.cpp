/*
 * Keeps the play's seed and a run count in file-scope state: seed_play reads GEARFRAY_SEED, seeds
 * the generator and restarts the count, then each next_run_seed numbers a run and derives its
 * seed.
 */
#include "match/run_seed.h"

#include <charconv>

#include "platform/clock.h"
#include "platform/command_runner.h"
#include "platform/random.h"

namespace gearfray {

namespace {

std::optional<std::uint64_t> chosen_seed;
std::int64_t runs_so_far = 0;

}  // namespace

// from_chars takes digits only, so a sign or leading blank fails, a value past 64 bits gives an
// error, and stop != end refuses trailing text: "42" gives 42, "42x" nullopt.
std::optional<std::uint64_t> parse_seed(std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

void seed_play(CommandRunner& commands, Clock& clock) {
  std::optional<std::string> text = commands.environment_variable(kSeedVariable);
  // An unset variable and unparsable text both leave no chosen seed, so the clock seeds the
  // generator.
  chosen_seed = text ? parse_seed(*text) : std::nullopt;
  runs_so_far = 0;
  if (chosen_seed) {
    seed_random(static_cast<unsigned>(*chosen_seed & 0xFFFFFFFFu));
  } else {
    seed_random(static_cast<unsigned>(clock.calendar_seconds() & 0xFFFF));
  }
}

std::optional<std::uint64_t> play_seed() { return chosen_seed; }

std::vector<std::string> RunSeed::variables() const {
  if (!seed) return {};
  return {std::string(kSeedVariable) + "=" + std::to_string(*seed)};
}

RunSeed next_run_seed() {
  RunSeed next;
  // Pre-increment: the first call after seed_play gives run 1.
  next.run = ++runs_so_far;
  if (chosen_seed) next.seed = run_seed(*chosen_seed, next.run);
  return next;
}

}  // namespace gearfray
