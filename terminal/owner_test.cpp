// The terminal's owner, tried in a child process that has a pseudo-
// terminal as its standard input and output: what it leaves on the
// terminal however it ends, and what a stop and continue does.
#include "terminal/owner.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace gearfray::terminal {
namespace {

constexpr char kTake[] = "<take>";
constexpr char kGiveBack[] = "<back>";

// A child with the terminal, in its own process group (so that a stop
// stops it alone), running `body` after own() and then exiting 0.
class Child {
 public:
  explicit Child(const std::function<void()>& body, bool ask_to_stop = false) {
    int slave = -1;
    EXPECT_EQ(openpty(&master_, &slave, nullptr, nullptr, nullptr), 0);
    tcgetattr(slave, &before_);
    slave_ = slave;
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      dup2(slave, STDIN_FILENO);
      dup2(slave, STDOUT_FILENO);
      close(slave);
      close(master_);
      Ownership ownership;
      ownership.take_text = kTake;
      ownership.give_back_text = kGiveBack;
      ownership.ask_to_stop = ask_to_stop;
      own(ownership);
      body();
      std::exit(0);
    }
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(slave_);
  }

  // Waits for the child to stop or end; its wait status.
  int wait(int options = 0) {
    int status = 0;
    EXPECT_EQ(waitpid(pid_, &status, options), pid_);
    if (!WIFSTOPPED(status)) pid_ = -1;
    return status;
  }
  void signal(int signal_number) { kill(pid_, signal_number); }

  // What the child wrote, as far as it has come.
  std::string output() {
    char buffer[256];
    pollfd ready{master_, POLLIN, 0};
    while (poll(&ready, 1, 200) > 0) {
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
      written_.append(buffer, static_cast<std::size_t>(got));
    }
    return written_;
  }
  // Whether the terminal now reads lines with echo, as it did before.
  bool as_found() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now.c_lflag == before_.c_lflag && now.c_cc[VMIN] == before_.c_cc[VMIN];
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  termios before_{};
  pid_t pid_ = -1;
  std::string written_;
};

// Every way out puts the terminal back as found, the give-back text after
// the take text, and an ending signal still ends the program by itself.
TEST(TerminalOwner, EveryWayOutPutsTheTerminalBack) {
  struct Case {
    const char* way;
    std::function<void()> body;
    int signal_number;  // 0: exits with status 0
  } cases[] = {
      {"exit", [] { take(); }, 0},
      {"give back, then exit", [] { take(); give_back(); std::exit(0); }, 0},
      {"SIGTERM", [] { take(); raise(SIGTERM); }, SIGTERM},
      {"SIGHUP", [] { take(); raise(SIGHUP); }, SIGHUP},
      {"SIGINT", [] { take(); raise(SIGINT); }, SIGINT},
      {"crash", [] { take(); abort(); }, SIGABRT},
  };
  for (const Case& c : cases) {
    Child child(c.body);
    const int status = child.wait();
    if (c.signal_number == 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.way;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number) << c.way;
    }
    EXPECT_TRUE(child.as_found()) << c.way;
    EXPECT_EQ(child.output(), std::string(kTake) + kGiveBack) << c.way;
  }
}

TEST(TerminalOwner, ASignalOnlyAsksToStopWhenTheProgramSaysSo) {
  Child child(
      [] {
        take();
        raise(SIGTERM);
        if (!stop_requested() || !taken()) std::exit(3);
        raise(SIGTERM);  // the second one ends the program
        std::exit(4);
      },
      /*ask_to_stop=*/true);
  const int status = child.wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(child.as_found());
}

// Ctrl-Z gives the shell the terminal as found while stopped; fg takes it
// back as held, and the program learns, once, that it must draw again.
TEST(TerminalOwner, AStopGivesTheTerminalBackAndTheContinueTakesItAgain) {
  Child child([] {
    take();
    if (take_resumed()) std::exit(3);
    raise(SIGTSTP);
    if (!take_resumed() || take_resumed() || !taken()) std::exit(4);
    termios now{};
    tcgetattr(STDIN_FILENO, &now);
    if ((now.c_lflag & ECHO) != 0) std::exit(5);
  });
  const int stopped = child.wait(WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(stopped));
  EXPECT_TRUE(child.as_found());
  EXPECT_EQ(child.output(), std::string(kTake) + kGiveBack);
  child.signal(SIGCONT);
  const int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(child.output(), std::string(kTake) + kGiveBack + kTake + kGiveBack);
  EXPECT_TRUE(child.as_found());
}

// A program stopped while it had given the terminal back (running a
// command, reading a line) is not given keys mode when continued.
TEST(TerminalOwner, AContinueKeepsTheTerminalAsTheProgramHadIt) {
  Child child([] {
    take();
    give_back();
    raise(SIGTSTP);
    if (taken() || !take_resumed()) std::exit(3);
    termios now{};
    tcgetattr(STDIN_FILENO, &now);
    if ((now.c_lflag & ICANON) == 0) std::exit(4);
  });
  ASSERT_TRUE(WIFSTOPPED(child.wait(WUNTRACED)));
  child.signal(SIGCONT);
  const int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(child.output(), std::string(kTake) + kGiveBack);
}

}  // namespace
}  // namespace gearfray::terminal
