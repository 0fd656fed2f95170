#include "platform/posix_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace gearfray {
namespace {

// Puts a pseudo-terminal (or a pipe) on standard input for one test, so the
// real platform reads what the test types there.
class StandardInput {
 public:
  explicit StandardInput(bool terminal) {
    saved_ = dup(STDIN_FILENO);
    int reader = -1;
    if (terminal) {
      openpty(&writer_, &reader, nullptr, nullptr, nullptr);
    } else {
      int ends[2];
      EXPECT_EQ(pipe(ends), 0);
      reader = ends[0];
      writer_ = ends[1];
    }
    dup2(reader, STDIN_FILENO);
    close(reader);
  }
  ~StandardInput() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
    if (writer_ >= 0) close(writer_);
  }
  void type(const std::string& bytes) { ASSERT_EQ(::write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void end() {
    close(writer_);
    writer_ = -1;
  }

 private:
  int saved_ = -1;
  int writer_ = -1;
};

std::unique_ptr<PosixPlatform> make_platform() {
  setenv("GEARFRAY_SOUND", "off", 1);
  std::string error;
  auto real = PosixPlatform::create(error);
  EXPECT_NE(real, nullptr) << error;
  return real;
}

TEST(PosixKeyboard, AKeyThatSendsSeveralBytesIsOneKey) {
  StandardInput input(/*terminal=*/true);
  auto real = make_platform();
  input.type("\x1b[A" "x" "\xc3\xa9" "y" "\x1bOP" "z" "\x1b[1;5C" "w");
  EXPECT_EQ(real->read_key(), 0x1b);
  EXPECT_EQ(real->read_key(), 'x');
  EXPECT_EQ(real->read_key(), 0xc3);
  EXPECT_EQ(real->read_key(), 'y');
  EXPECT_EQ(real->read_key(), 0x1b);
  EXPECT_EQ(real->read_key(), 'z');
  EXPECT_EQ(real->read_key(), 0x1b);
  EXPECT_EQ(real->read_key(), 'w');
}

// A UTF-8 character cut short by the next key leaves that key whole.
TEST(PosixKeyboard, ACharacterCutShortLeavesTheNextKeyWhole) {
  StandardInput input(/*terminal=*/true);
  auto real = make_platform();
  input.type("\xc3" "k" "\xe2\x82" "\x1b[A" "w");
  EXPECT_EQ(real->read_key(), 0xc3);
  EXPECT_EQ(real->read_key(), 'k');
  EXPECT_EQ(real->read_key(), 0xe2);
  EXPECT_EQ(real->read_key(), 0x1b);
  EXPECT_EQ(real->read_key(), 'w');
}

TEST(PosixKeyboard, LinesFromAPipeAreCutButConsumedWhole) {
  StandardInput input(/*terminal=*/false);
  auto real = make_platform();
  input.type(std::string(5000, 'a') + "\nsecond\r\nk" + "last");
  input.end();
  EXPECT_EQ(real->read_line(255), std::string(255, 'a'));
  EXPECT_EQ(real->read_line(255), "second");
  EXPECT_EQ(real->read_key(), 'k');  // without a terminal a key is one byte
  EXPECT_EQ(real->read_line(255), "last");
  EXPECT_EQ(real->read_line(255), std::nullopt);
  EXPECT_EQ(real->read_key(), kEndOfInput);
}

TEST(PosixKeyboard, OnlyTheReturnBeforeTheLineEndIsDropped) {
  StandardInput input(/*terminal=*/false);
  auto real = make_platform();
  // The cut keeps a "\r" that stands inside the line; "\r\n" and a last
  // "\r" at the end of input are line ends.
  input.type("12345678\rtail\n" "12345678\r\n" "123456789\r\n" "a\rb\r");
  input.end();
  EXPECT_EQ(real->read_line(9), "12345678\r");
  EXPECT_EQ(real->read_line(9), "12345678");
  EXPECT_EQ(real->read_line(9), "123456789");
  EXPECT_EQ(real->read_line(9), "a\rb");
  EXPECT_EQ(real->read_line(9), std::nullopt);
}

// The size of the terminal that standard output goes to, for a moment.
std::optional<TerminalSize> size_seen_on(int output) {
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  dup2(output, STDOUT_FILENO);
  auto real = make_platform();
  std::optional<TerminalSize> size = real->terminal_size();
  real.reset();
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  return size;
}

TEST(PosixTerminalSize, IsTheOutputTerminalsOrNone) {
  for (auto [columns, rows] : {std::pair{90, 30}, std::pair{60, 20}, std::pair{0, 0}}) {
    winsize window{};
    window.ws_col = static_cast<unsigned short>(columns);
    window.ws_row = static_cast<unsigned short>(rows);
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &window), 0);
    std::optional<TerminalSize> size = size_seen_on(slave);
    close(master);
    close(slave);
    // A terminal that does not know its size is no terminal to measure.
    if (columns == 0) {
      EXPECT_EQ(size, std::nullopt);
    } else {
      EXPECT_EQ(size, (TerminalSize{columns, rows}));
    }
  }
  int null_device = open("/dev/null", O_WRONLY);
  EXPECT_EQ(size_seen_on(null_device), std::nullopt);
  close(null_device);
}

TEST(PosixTerminalSize, AKeyboardThatIsNoTerminalIsNotWaitedFor) {
  StandardInput input(/*terminal=*/false);
  auto real = make_platform();
  input.type("answer\n");
  EXPECT_FALSE(real->wait_for_resize_or_enter(TerminalSize{60, 20}));
  EXPECT_EQ(real->read_line(255), "answer");
}

TEST(PosixCommandProcessor, RunsTheLineThroughTheShellWhateverItsStatus) {
  auto real = make_platform();
  char folder[] = "/tmp/gearfray-cmd-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string marker = std::string(folder) + "/ran";
  EXPECT_EQ(real->run_command("echo hi > " + marker + "; exit 3"), kCommandRan);
  EXPECT_EQ(access(marker.c_str(), F_OK), 0);
  EXPECT_EQ(real->run_command("no-such-program-anywhere 2>/dev/null"), kCommandRan);
  unlink(marker.c_str());
  rmdir(folder);
}

}  // namespace
}  // namespace gearfray
