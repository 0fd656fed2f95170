/*
 * Plays one league game, either inside this process or by running the companion `fast` program
 * once per match in a scratch folder of its own. In-process play loads each robot once and runs
 * every match through arena::Match, carrying robot memory from match to match. Forked play keeps
 * its state in a RunningGame: start_game makes the folder and starts match 1, and after each child
 * is reaped, start_next_match adds its points and starts the next, until finish_game adds the last
 * and removes the folder. abandon_game kills and reaps a running child and removes its folder;
 * play_game drives the whole sequence synchronously.
 */
#include "programs/league/game.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "rules/edition.h"
#include "world/match.h"
#include "rules/seed.h"
#include "files/directory.h"
#include "files/ordinary_file.h"
#include "machine/memory_file.h"
#include "programs/arena/machine_loader.h"
#include "programs/league/scratch.h"

namespace gearfray::league {

namespace {

namespace fs = std::filesystem;

// Read once from the league's environment and handed to each `fast` child, or removed from its
// environment when the league had none.
constexpr char kRulesVariable[] = "GEARFRAY_RULES";

// Used only to detect robot names that differ only in letter case.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Rejects names holding a space, a control character or DEL; an empty name passes.
bool plain_name(const std::string& name) {
  return std::none_of(name.begin(), name.end(), [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u <= ' ' || u == 0x7f;
  });
}

// An exchange file that a game's fast left, read as every program reads
// one: an ordinary file only, opened without blocking, at most
// kMaxTextRead bytes (a longer one is no exchange file fast writes).
std::optional<std::string> read_file(const fs::path& path) {
  std::optional<std::string> text = files::read_file(path.string(), files::kMaxTextRead);
  // A text longer than the read limit counts as no file at all, so a partial read is never parsed.
  if (text && text->size() > files::kMaxTextRead) return std::nullopt;
  return text;
}

// The scores of score.dat, when it holds exactly `count` whole numbers.
std::optional<std::vector<int>> read_scores(const fs::path& path, std::size_t count) {
  std::optional<std::string> text = read_file(path);
  if (!text) return std::nullopt;
  std::istringstream numbers(*text);
  std::vector<int> scores;
  // Reading stops at the first token that is not a whole number or does not fit in an int.
  for (int score; numbers >> score;) scores.push_back(score);
  // Only reaching end of text counts: "3 5\n" with count 2 gives {3, 5}, but "3 x" or "3
  // 99999999999" fails because the stream stopped before its end.
  if (!numbers.eof() || scores.size() != count) return std::nullopt;
  return scores;
}

std::string status_text(int wait_status) {
  if (WIFSIGNALED(wait_status)) return std::string("ended by signal ") + std::to_string(WTERMSIG(wait_status));
  return "exit status " + std::to_string(WEXITSTATUS(wait_status));
}

// In the child: the program in `folder`, its output silenced, with the
// signals as a fresh program has them.
[[noreturn]] void exec_in(const std::string& folder, const std::string& program,
                          const std::vector<std::string>& arguments, const std::string& seed,
                          const GameConditions& conditions) {
  // Signal masks and ignored dispositions survive exec, so the child resets them before starting
  // the program.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int signal_number : {SIGINT, SIGTERM, SIGCHLD, SIGHUP}) signal(signal_number, SIG_DFL);
  // When /dev/null cannot be opened, the child keeps the league's own streams.
  int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
  }
  // Exit 127 on a failed chdir or execv, which the parent then reports as exit status 127.
  if (chdir(folder.c_str()) != 0) _exit(127);
  setenv("GEARFRAY_SEED", seed.c_str(), 1);
  // The scratch folder goes when the game ends, and its replay with it: a
  // game of the league records none.
  setenv("GEARFRAY_REPLAYS_KEEP", "0", 1);
  if (conditions.rules) {
    setenv(kRulesVariable, conditions.rules->c_str(), 1);
  } else {
    unsetenv(kRulesVariable);
  }
  // argv[0] is the program path, followed by the robot names in their places.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

// Reads a compiled robot with a size limit and returns its load result, prefixing any error with
// the file name.
robots::LoadResult load_file(const std::string& file) {
  robots::LoadResult result;
  std::optional<std::string> bytes = files::read_file(file, robots::kMaxRacBytes);
  if (!bytes) {
    result.error = "cannot read " + file;
  } else if (bytes->size() > robots::kMaxRacBytes) {
    result.error = file + " is too big for a compiled robot";
  } else {
    result = robots::load_rac(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                                            bytes->size()));
    if (!result) result.error = file + ": " + result.error;
  }
  return result;
}

}  // namespace

// Only the rules come from the environment; every other condition keeps its default.
GameConditions conditions_from_environment() {
  GameConditions conditions;
  if (const char* rules = std::getenv(kRulesVariable)) conditions.rules = rules;
  return conditions;
}

// Loads each distinct robot of all the games once; a robot with no file gets no entry, which
// play_game_here then reports, while a failed load is kept with its error.
LoadedRobots load_robots(const std::vector<Game>& games, const std::map<std::string, std::string>& files) {
  LoadedRobots robots;
  for (const Game& game : games) {
    for (const std::string& robot : game.robots) {
      if (robots.count(robot)) continue;
      auto file = files.find(robot);
      if (file != files.end()) robots.emplace(robot, load_file(file->second));
    }
  }
  return robots;
}

std::optional<GameResult> play_game_here(const Game& game, const LoadedRobots& robots,
                                         const GameConditions& conditions,
                                         const std::atomic<bool>* stop, std::string& error) {
  // The rules edition that GEARFRAY_RULES named when the league started
  // (a meaningless value plays the default, as `fast` plays it).
  const int edition = arena::choose_rules(conditions.rules ? conditions.rules->c_str() : nullptr).edition;
  // A matches count of zero or less still plays one match.
  const int matches = std::max(1, conditions.matches);
  // Every robot is checked before any match starts, so a missing one plays nothing.
  for (const std::string& robot : game.robots) {
    if (robots.find(robot) == robots.end()) {
      error = "no compiled robot " + robot + " (" + robot + ".rac) in this folder";
      return std::nullopt;
    }
  }
  std::vector<int> points(game.robots.size(), 0);
  robots::KeptMemory memory;
  for (int number = 1; number <= matches; ++number) {
    // As `fast` plays match `number` of `matches` of the base seed, with
    // what memory.dat would hold after the matches before it.
    const std::uint64_t seed = arena::match_seed(game.seed, number);
    robots::MatchMemory match_memory(memory, number, matches);
    std::vector<arena::Entrant> entrants;
    for (std::size_t place = 0; place < game.robots.size(); ++place) {
      const robots::LoadResult& loaded = robots.find(game.robots[place])->second;
      arena::Entrant entrant;
      entrant.name = game.robots[place];
      // Places past kMaxRobots enter with a problem instead of a controller.
      if (place >= static_cast<std::size_t>(arena::kMaxRobots)) {
        entrant.problem = "only " + std::to_string(arena::kMaxRobots) + " robots play in one match";
      } else if (loaded) {
        entrant.controller = arena::machine_controller(loaded.program, arena::robot_seed(seed, static_cast<int>(place)),
                                                       match_memory.context_for(entrant.name));
      } else {
        entrant.problem = loaded.error;
      }
      entrants.push_back(std::move(entrant));
    }
    arena::Match match(std::move(entrants), seed, arena::kTickLimit, edition);
    while (!match.over()) {
      match.tick();
      // The stop flag is read only on ticks that are a multiple of kStopInterval, so a halt can
      // take up to that many ticks to land.
      if (stop != nullptr && match.world().tick() % kStopInterval == 0 && stop->load(std::memory_order_relaxed)) {
        error = "game " + std::to_string(game.number) + ": play was halted";
        return std::nullopt;
      }
    }
    const std::vector<int> scores = match.scores();
    // Adds only the places that both vectors have.
    for (std::size_t i = 0; i < points.size() && i < scores.size(); ++i) points[i] += scores[i];
    // The memory after this match is what the next match starts from.
    memory = match_memory.after_match();
  }
  return GameResult{game, points};
}

// Names come from the text before the first dot, and files are sorted first so the same one wins
// every time: with "a.b.rac" and "a.rac", both named "a", "a.b.rac" sorts first and is kept, and
// "a.rac" is left out, as is "ace.rac" after "Ace.rac".
std::map<std::string, std::string> gather_robots(std::vector<std::string>* left_out) {
  std::vector<std::string> files = search_directory("*.rac");
  std::sort(files.begin(), files.end());
  std::map<std::string, std::string> robots;
  std::map<std::string, std::string> by_lower;
  for (const std::string& file : files) {
    std::string name = file.substr(0, file.find('.'));
    if (!plain_name(name) || !by_lower.emplace(lower(name), name).second) {
      if (left_out) left_out->push_back(file);
      continue;
    }
    robots[name] = file;
  }
  return robots;
}

// A non-empty GEARFRAY_TOOLS wins; otherwise the folder of this executable, or "." when its path
// cannot be read.
std::string companion_folder() {
  const char* tools = std::getenv("GEARFRAY_TOOLS");
  if (tools != nullptr && *tools != '\0') return tools;
  char self[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return ".";
  std::string executable(self, static_cast<std::size_t>(length));
  return executable.substr(0, executable.rfind('/'));
}

namespace {

// Writes the set's match number and total into message.dat and starts the
// arena program for that match; false, with `error` said, when it cannot.
bool start_match(RunningGame& running, std::string& error) {
  // Expects the robots already copied into the scratch folder; on success running.pid is the
  // child's.
  const fs::path scratch(running.scratch);
  // A score.dat of the match before must not stand for this one's.
  std::error_code ignored;
  fs::remove(scratch / "score.dat", ignored);
  // Match 2 of 3, for instance, writes "2 3\n".
  const std::string numbers = std::to_string(running.match) + " " + std::to_string(running.matches) + "\n";
  if (!files::write_file((scratch / "message.dat").string(), numbers)) {
    error = "cannot write message.dat in " + running.scratch;
    return false;
  }
  const std::string seed = std::to_string(running.game.seed);
  running.pid = fork();
  // The child never returns from here.
  if (running.pid == 0) exec_in(running.scratch, running.fast_program, running.game.robots, seed, running.conditions);
  if (running.pid < 0) {
    error = std::string("cannot start ") + running.fast_program + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// The points of the match that ended with `wait_status`, added to the
// set's; false, with `error` said, when it did not finish.
bool add_match_points(RunningGame& running, int wait_status, std::string& error) {
  // The checks run in order, so a failed or signalled child is reported as that even when its
  // files look complete.
  const fs::path scratch(running.scratch);
  std::optional<std::string> stop = read_file(scratch / "message.dat");
  std::optional<std::vector<int>> scores = read_scores(scratch / "score.dat", running.game.robots.size());
  const std::string game = "game " + std::to_string(running.game.number);
  if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0) {
    error = game + ": fast: " + status_text(wait_status);
  } else if (!scores) {
    error = game + ": fast left no full score.dat";
  } else if (!stop || stop->rfind("0", 0) != 0) {
    error = game + ": play was halted";
  } else {
    // The points grow to one per robot place on the first match and are summed across matches.
    running.points.resize(scores->size(), 0);
    for (std::size_t i = 0; i < scores->size(); ++i) running.points[i] += (*scores)[i];
    return true;
  }
  return false;
}

}  // namespace

std::optional<RunningGame> start_game(const Game& game, const std::string& fast_program,
                                      const std::map<std::string, std::string>& files,
                                      const GameConditions& conditions, std::string& error) {
  // mkdtemp fills in the pattern in place, so `pattern` then names the created folder.
  std::string pattern = scratch_pattern();
  if (mkdtemp(pattern.data()) == nullptr) {
    error = std::string("cannot make a scratch folder: ") + std::strerror(errno);
    return std::nullopt;
  }
  RunningGame running;
  running.game = game;
  running.scratch = pattern;
  running.matches = std::max(1, conditions.matches);
  running.fast_program = fast_program;
  running.conditions = conditions;
  std::error_code failure;
  for (std::size_t place = 0; place < game.robots.size(); ++place) {
    const std::string& robot = game.robots[place];
    auto file = files.find(robot);
    if (file == files.end()) {
      error = "no compiled robot " + robot + " (" + robot + ".rac) in this folder";
      fs::remove_all(running.scratch, failure);
      return std::nullopt;
    }
    // A robot named twice (a team) is copied once.
    if (std::find(game.robots.begin(), game.robots.begin() + static_cast<std::ptrdiff_t>(place), robot) !=
        game.robots.begin() + static_cast<std::ptrdiff_t>(place))
      continue;
    // Each file is copied under its own name into the scratch folder, where the child's working
    // directory will be.
    if (!fs::copy_file(file->second, fs::path(running.scratch) / file->second, failure)) {
      error = "cannot copy " + file->second + ": " + failure.message();
      fs::remove_all(running.scratch, failure);
      return std::nullopt;
    }
  }
  // Match 1 of the set: the arena's seed is made from GEARFRAY_SEED and
  // the match number, and no memory.dat is there yet.
  if (!start_match(running, error)) {
    // On each failure the scratch folder is removed before returning.
    fs::remove_all(running.scratch, failure);
    return std::nullopt;
  }
  return running;
}

// To be called after the previous child was reaped with `wait_status`; on any failure the scratch
// folder is gone and `running` must not be used again.
bool start_next_match(RunningGame& running, int wait_status, std::string& error) {
  if (add_match_points(running, wait_status, error)) {
    ++running.match;
    if (start_match(running, error)) return true;
  }
  std::error_code ignored;
  fs::remove_all(running.scratch, ignored);
  return false;
}

// Works on a copy because `running` is const; the folder is removed whether or not the last match
// finished.
std::optional<GameResult> finish_game(const RunningGame& running, int wait_status,
                                      std::string& error) {
  std::optional<GameResult> result;
  RunningGame last = running;
  if (add_match_points(last, wait_status, error)) result = GameResult{running.game, last.points};
  std::error_code ignored;
  fs::remove_all(running.scratch, ignored);
  return result;
}

// Reaps the killed child, retrying when a signal interrupts the wait, so no zombie is left.
void abandon_game(const RunningGame& running) {
  if (running.pid > 0) {
    kill(running.pid, SIGKILL);
    while (waitpid(running.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  std::error_code ignored;
  fs::remove_all(running.scratch, ignored);
}

// Blocks until every match has been played or one fails; more_matches decides when the last
// match's status goes to finish_game.
std::optional<GameResult> play_game(const Game& game, const std::string& fast_program,
                                    const std::map<std::string, std::string>& files,
                                    const GameConditions& conditions, std::string& error) {
  std::optional<RunningGame> running = start_game(game, fast_program, files, conditions, error);
  if (!running) return std::nullopt;
  while (true) {
    int status = 0;
    // A wait interrupted by a signal is retried; any other failure abandons the game.
    while (waitpid(running->pid, &status, 0) < 0) {
      if (errno != EINTR) {
        error = std::string("cannot wait for fast: ") + std::strerror(errno);
        abandon_game(*running);
        return std::nullopt;
      }
    }
    if (!more_matches(*running)) return finish_game(*running, status, error);
    if (!start_next_match(*running, status, error)) return std::nullopt;
  }
}

}  // namespace gearfray::league
