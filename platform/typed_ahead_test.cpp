// Keys typed while the real platform pauses: kept, unseen, for the next
// read, on a pseudo-terminal that is both keyboard and screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/posix_platform.h"

namespace gearfray {
namespace {

using std::chrono::milliseconds;

// A pseudo-terminal on standard input and output for one test: the test
// types at it and reads what it shows (the terminal's echo and the
// program's output alike). A read that still waits after 10 seconds (for
// keys that were lost) gets the end of input and the test fails, instead
// of hanging.
class Terminal {
 public:
  Terminal() {
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    std::fflush(stdout);
    saved_in_ = dup(STDIN_FILENO);
    saved_out_ = dup(STDOUT_FILENO);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    watchdog_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      auto wait = std::chrono::seconds(10);
      while (!done_.wait_for(lock, wait, [this] { return finished_; })) {
        // The end-of-input key ends any read: a key, a line, a line begun.
        timed_out_ = true;
        (void)!::write(master_, "\x04\x04", 2);
        wait = std::chrono::seconds(1);
      }
    });
  }
  ~Terminal() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    watchdog_.join();
    EXPECT_FALSE(timed_out_) << "a read waited for keys that were lost";
    std::fflush(stdout);
    dup2(saved_in_, STDIN_FILENO);
    dup2(saved_out_, STDOUT_FILENO);
    for (int fd : {saved_in_, saved_out_, slave_, master_}) close(fd);
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Types `bytes` after `delay`, from another thread, while the test waits
  // in a read.
  std::thread type_later(const std::string& bytes, milliseconds delay = milliseconds(150)) {
    return std::thread([this, bytes, delay] {
      std::this_thread::sleep_for(delay);
      type(bytes);
    });
  }
  // Everything shown since the last look: what arrives within `wait`, and
  // what follows it closely.
  std::string shown(milliseconds wait = milliseconds(100)) {
    std::string text;
    for (int timeout = static_cast<int>(wait.count());; timeout = 20) {
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, timeout) <= 0) return text;
      char buffer[4096];
      ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) return text;
      text.append(buffer, static_cast<std::size_t>(got));
    }
  }
  termios settings() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  int saved_in_ = -1;
  int saved_out_ = -1;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  bool timed_out_ = false;
  std::thread watchdog_;
};

std::unique_ptr<PosixPlatform> make_platform() {
  setenv("GEARFRAY_SOUND", "off", 1);
  std::string error;
  auto real = PosixPlatform::create(error);
  EXPECT_NE(real, nullptr) << error;
  return real;
}

TEST(TypedAhead, ALineTypedDuringAPauseShowsOnlyWhenTheReadTakesIt) {
  Terminal terminal;
  auto real = make_platform();
  const termios before = terminal.settings();
  std::thread typist = terminal.type_later("7\r", milliseconds(50));
  real->pause_ms(300);
  typist.join();
  EXPECT_EQ(terminal.settings().c_lflag & ECHO, 0u);
  EXPECT_EQ(terminal.shown(), "");  // not during the pause, nor after it
  real->write("Option: ");
  EXPECT_EQ(real->read_line(255), "7");
  EXPECT_EQ(terminal.shown(), "Option: 7\r\n");
  EXPECT_EQ(terminal.settings().c_lflag, before.c_lflag);
}

// A beep paces its sound with short pauses; what is typed meanwhile is kept
// as in the screen's pauses, so the menu drawn after the beep cannot wipe
// keys that the next read would still take.
TEST(TypedAhead, KeysTypedDuringTheShortPausesOfABeepShowAtTheRead) {
  Terminal terminal;
  auto real = make_platform();
  std::thread typist = terminal.type_later("7\r", milliseconds(20));
  for (int pause = 0; pause < 20; ++pause) real->pause_ms(10);
  typist.join();
  EXPECT_EQ(terminal.shown(), "");
  real->write("Option: ");
  EXPECT_EQ(real->read_line(255), "7");
  EXPECT_EQ(terminal.shown(), "Option: 7\r\n");
}

TEST(TypedAhead, KeptKeysAndKeysTypedAtTheReadAreEditedAsOneLine) {
  Terminal terminal;
  auto real = make_platform();
  std::thread early = terminal.type_later("12", milliseconds(50));
  real->pause_ms(200);
  early.join();
  // Erase takes back the kept characters too.
  std::thread typist = terminal.type_later("\x7f\x7f" "9\r");
  EXPECT_EQ(real->read_line(255), "9");
  typist.join();
  EXPECT_EQ(terminal.shown(), "12\b \b\b \b9\r\n");
}

TEST(TypedAhead, KeptKeysGoInOrderToKeyReadsAndLineReads) {
  Terminal terminal;
  auto real = make_platform();
  std::thread typist = terminal.type_later("k" "\x1b[A" "5\r" "y\r" "w", milliseconds(50));
  real->pause_ms(200);
  typist.join();
  EXPECT_EQ(real->read_key(), 'k');
  EXPECT_EQ(real->read_key(), 0x1b);  // the arrow, whole
  EXPECT_EQ(terminal.shown(), "");    // keys are never shown
  EXPECT_EQ(real->read_line(255), "5");
  EXPECT_EQ(real->read_line(1), "y");
  EXPECT_EQ(terminal.shown(), "5\r\ny\r\n");
  EXPECT_EQ(real->read_key(), 'w');
}

TEST(TypedAhead, WithNothingKeptTheTerminalsLineModeReadsAndShows) {
  Terminal terminal;
  auto real = make_platform();
  real->pause_ms(100);
  std::thread typist = terminal.type_later("ab\x7f" "c\r");
  EXPECT_EQ(real->read_line(255), "ac");
  typist.join();
  // The terminal's own echo, as it shows an erase.
  EXPECT_EQ(terminal.shown(), "ab\b \bc\r\n");
  EXPECT_NE(terminal.settings().c_lflag & ICANON, 0u);
}

TEST(TypedAhead, TheEndOfInputKeyKeptEndsTheInput) {
  Terminal terminal;
  auto real = make_platform();
  std::thread typist = terminal.type_later("\x04" "7\r", milliseconds(50));
  real->pause_ms(200);
  typist.join();
  EXPECT_EQ(real->read_line(255), std::nullopt);
  EXPECT_EQ(real->read_key(), kEndOfInput);
}

TEST(TypedAhead, APipedKeyboardKeepsWhatWasWrittenBeforeAPause) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  int saved = dup(STDIN_FILENO);
  dup2(ends[0], STDIN_FILENO);
  close(ends[0]);
  auto real = make_platform();
  ASSERT_EQ(::write(ends[1], "a\nk", 3), 3);
  close(ends[1]);
  real->pause_ms(100);
  EXPECT_EQ(real->read_line(255), "a");
  EXPECT_EQ(real->read_key(), 'k');
  EXPECT_EQ(real->read_line(255), std::nullopt);
  dup2(saved, STDIN_FILENO);
  close(saved);
}

}  // namespace
}  // namespace gearfray
