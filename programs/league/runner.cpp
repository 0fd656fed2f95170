#include "programs/league/runner.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "programs/league/game.h"

namespace gearfray::league {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The signal that asked to stop (0: none yet).
volatile std::sig_atomic_t stop_requested = 0;

void on_stop(int signal_number) { stop_requested = signal_number; }
void on_child(int) {}

// A stop was asked for and is still held back: a game that ended just now
// may have been halted by the same Ctrl-C, and is then no failure.
bool stop_pending() {
  sigset_t pending;
  sigpending(&pending);
  for (int signal_number : kStopSignals) {
    if (sigismember(&pending, signal_number)) return true;
  }
  return stop_requested != 0;
}

// While it lives: the stop signals set the flag and, with SIGCHLD, are
// held back except while the runner waits in sigsuspend, so that none is
// missed between a check and the wait.
class SignalScope {
 public:
  SignalScope() {
    stop_requested = 0;
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGCHLD);
    for (int signal_number : kStopSignals) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, &before_mask_);
    waiting_mask_ = before_mask_;
    sigdelset(&waiting_mask_, SIGCHLD);
    for (int signal_number : kStopSignals) sigdelset(&waiting_mask_, signal_number);
    struct sigaction action {};
    action.sa_handler = on_stop;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
      sigaction(kStopSignals[i], &action, &before_stop_[i]);
    }
    action.sa_handler = on_child;
    sigaction(SIGCHLD, &action, &before_child_);
  }
  ~SignalScope() {
    // A stop still held back goes to this scope's handler, not the
    // program's, which could end the program before it keeps its results.
    sigprocmask(SIG_SETMASK, &before_mask_, nullptr);
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
      sigaction(kStopSignals[i], &before_stop_[i], nullptr);
    }
    sigaction(SIGCHLD, &before_child_, nullptr);
  }
  SignalScope(const SignalScope&) = delete;
  SignalScope& operator=(const SignalScope&) = delete;

  // Until a signal comes (a child ended, a stop was asked for).
  void wait() { sigsuspend(&waiting_mask_); }

 private:
  sigset_t before_mask_;
  sigset_t waiting_mask_;
  struct sigaction before_stop_[std::size(kStopSignals)];
  struct sigaction before_child_;
};

// What happened to games[index]: its result, or why it has none.
using Finished = std::function<void(std::size_t index, const GameResult& result)>;
using Failed = std::function<void(std::size_t index, const std::string& error)>;

// How long the thread that hands on the results waits at most before it
// looks for a stop again.
constexpr std::chrono::milliseconds kStopCheck(20);

// Each game by `fast` in a process of its own, up to `jobs` at once.
RunEnd run_in_processes(const std::vector<Game>& games, const RunnerSetup& setup, std::size_t jobs,
                        const Finished& finished, const Failed& failed) {
  SignalScope signals;
  std::deque<std::size_t> waiting;
  for (std::size_t index = 0; index < games.size(); ++index) waiting.push_back(index);
  struct Started {
    std::size_t index;
    RunningGame game;
  };
  std::vector<Started> running;
  while (!waiting.empty() || !running.empty()) {
    if (stop_pending() || (setup.should_stop && setup.should_stop())) {
      for (const Started& started : running) abandon_game(started.game);
      return RunEnd::kStopped;
    }
    while (!waiting.empty() && running.size() < jobs) {
      const std::size_t index = waiting.front();
      waiting.pop_front();
      std::string error;
      std::optional<RunningGame> started =
          start_game(games[index], setup.fast_program, setup.files, setup.conditions, error);
      if (started) {
        running.push_back({index, std::move(*started)});
      } else {
        failed(index, error);
      }
    }
    bool reaped = false;
    for (std::size_t i = 0; i < running.size();) {
      int status = 0;
      pid_t ended = waitpid(running[i].game.pid, &status, WNOHANG);
      if (ended != running[i].game.pid) {
        ++i;
        continue;
      }
      reaped = true;
      std::string error;
      if (more_matches(running[i].game)) {
        // The next match of the game's set, in the same scratch folder.
        if (start_next_match(running[i].game, status, error)) {
          ++i;
          continue;
        }
        const std::size_t index = running[i].index;
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        if (!stop_pending()) failed(index, error);
        continue;
      }
      Started game = std::move(running[i]);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
      std::optional<GameResult> result = finish_game(game.game, status, error);
      if (result) finished(game.index, *result);
      if (!result && !stop_pending()) failed(game.index, error);
    }
    if (!reaped && !running.empty() && !stop_requested) signals.wait();
  }
  return RunEnd::kAllPlayed;
}

// Every game in this process, on `jobs` threads that each take the next
// game not yet begun; this thread hands the results on as they come.
RunEnd run_on_threads(const std::vector<Game>& games, const RunnerSetup& setup, std::size_t jobs,
                      const Finished& finished, const Failed& failed) {
  // The stop signals are held back here and, inherited, on every thread
  // started below, so that they wait for this thread's look at them.
  SignalScope signals;
  const LoadedRobots robots = load_robots(games, setup.files);
  struct Outcome {
    std::size_t index;
    std::optional<GameResult> result;
    std::string error;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Outcome> outcomes;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  auto work = [&]() {
    for (std::size_t index = next++; index < games.size() && !stop.load(); index = next++) {
      Outcome outcome{index, std::nullopt, {}};
      try {
        outcome.result = play_game_here(games[index], robots, setup.conditions, &stop, outcome.error);
      } catch (const std::exception& e) {
        // Memory ran out, say: this game is lost, the others go on.
        outcome.error = "game " + std::to_string(games[index].number) + ": " + e.what();
      }
      {
        std::lock_guard<std::mutex> lock(mutex);
        outcomes.push_back(std::move(outcome));
      }
      changed.notify_one();
    }
  };
  std::vector<std::thread> threads;
  auto join_all = [&]() {
    stop = true;
    for (std::thread& thread : threads) {
      if (thread.joinable()) thread.join();
    }
  };
  try {
    for (std::size_t i = 0; i < std::min(jobs, games.size()); ++i) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than asked for play all the same; none at all cannot.
    if (threads.empty()) throw;
  }
  // The threads are joined however this ends, also when a callback throws.
  struct Joiner {
    const std::function<void()>& join;
    ~Joiner() { join(); }
  };
  const std::function<void()> join = join_all;
  Joiner joiner{join};
  std::size_t handed_on = 0;
  RunEnd end = RunEnd::kAllPlayed;
  while (handed_on < games.size()) {
    std::deque<Outcome> ready;
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait_for(lock, kStopCheck, [&] { return !outcomes.empty(); });
      ready.swap(outcomes);
    }
    bool stopping = stop_pending();
    if (stopping) stop = true;
    for (Outcome& outcome : ready) {
      // A results file that can no longer be written stops the run: what
      // is finished after that is not handed on.
      if (!stopping && setup.should_stop && setup.should_stop()) {
        stopping = true;
        stop = true;
      }
      if (stopping && outcome.result) continue;
      ++handed_on;
      if (outcome.result) {
        finished(outcome.index, *outcome.result);
      } else if (!stopping) {
        failed(outcome.index, outcome.error);
      }
    }
    if (!stopping && setup.should_stop && setup.should_stop()) {
      stopping = true;
      stop = true;
    }
    if (stopping) {
      end = RunEnd::kStopped;
      break;
    }
  }
  return end;
}

RunEnd run_indexed(const std::vector<Game>& games, const RunnerSetup& setup, const Finished& finished,
                   const Failed& failed) {
  const std::size_t jobs = setup.jobs < 1 ? 1 : static_cast<std::size_t>(setup.jobs);
  if (setup.fast_program.empty()) return run_on_threads(games, setup, jobs, finished, failed);
  return run_in_processes(games, setup, jobs, finished, failed);
}

}  // namespace

RunEnd run_games(const std::vector<Game>& games, const RunnerSetup& setup) {
  return run_indexed(
      games, setup,
      [&](std::size_t, const GameResult& result) {
        if (setup.finished) setup.finished(result);
      },
      [&](std::size_t index, const std::string& error) {
        if (setup.failed) setup.failed(games[index], error);
      });
}

PlayedGames play_games(const std::vector<Game>& games, const RunnerSetup& setup,
                       const std::function<void(int done, int total)>& progress) {
  PlayedGames played;
  played.results.resize(games.size());
  played.errors.resize(games.size());
  int done = 0;
  const int total = static_cast<int>(games.size());
  played.end = run_indexed(
      games, setup,
      [&](std::size_t index, const GameResult& result) {
        played.results[index] = result;
        if (setup.finished) setup.finished(result);
        if (progress) progress(++done, total);
      },
      [&](std::size_t index, const std::string& error) {
        played.errors[index] = error;
        if (setup.failed) setup.failed(games[index], error);
        if (progress) progress(++done, total);
      });
  return played;
}

int stopping_signal() { return stop_requested; }

}  // namespace gearfray::league
