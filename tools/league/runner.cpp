#include "tools/league/runner.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <deque>

#include "tools/league/game.h"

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

  void wait() { sigsuspend(&waiting_mask_); }

 private:
  sigset_t before_mask_;
  sigset_t waiting_mask_;
  struct sigaction before_stop_[std::size(kStopSignals)];
  struct sigaction before_child_;
};

}  // namespace

RunEnd run_games(const std::vector<Game>& games, const RunnerSetup& setup) {
  SignalScope signals;
  std::deque<Game> waiting(games.begin(), games.end());
  std::vector<RunningGame> running;
  const std::size_t jobs = setup.jobs < 1 ? 1 : static_cast<std::size_t>(setup.jobs);
  while (!waiting.empty() || !running.empty()) {
    if (stop_pending()) {
      for (const RunningGame& game : running) abandon_game(game);
      return RunEnd::kStopped;
    }
    while (!waiting.empty() && running.size() < jobs) {
      std::string error;
      std::optional<RunningGame> started = start_game(waiting.front(), setup.fast_program, setup.files, error);
      if (started) {
        running.push_back(std::move(*started));
      } else if (setup.failed) {
        setup.failed(waiting.front(), error);
      }
      waiting.pop_front();
    }
    bool reaped = false;
    for (std::size_t i = 0; i < running.size();) {
      int status = 0;
      pid_t ended = waitpid(running[i].pid, &status, WNOHANG);
      if (ended != running[i].pid) {
        ++i;
        continue;
      }
      reaped = true;
      RunningGame game = std::move(running[i]);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
      std::string error;
      std::optional<GameResult> result = finish_game(game, status, error);
      if (result && setup.finished) setup.finished(*result);
      if (!result && setup.failed && !stop_pending()) setup.failed(game.game, error);
    }
    if (!reaped && !running.empty() && !stop_requested) signals.wait();
  }
  return RunEnd::kAllPlayed;
}

int stopping_signal() { return stop_requested; }

}  // namespace gearfray::league
