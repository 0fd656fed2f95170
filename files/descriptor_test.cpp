// Whole writes to a descriptor: more than a pipe holds, writes cut short
// by signals, and a descriptor that cannot be written.
#include "files/descriptor.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

namespace gearfray::files {
namespace {

void on_signal(int) {}

TEST(WriteAll, WritesTheWholeTextThroughWritesCutShortBySignals) {
  // A handler without SA_RESTART: a blocked write comes back short or
  // with EINTR each time the signal comes.
  struct sigaction action {};
  struct sigaction before {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::string text(1 << 20, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i * 7 % 26);

  std::atomic<bool> written{false};
  bool whole = false;
  std::thread writer([&] {
    whole = write_all(ends[1], text);
    written = true;
    close(ends[1]);
  });
  // The signal again and again while the writer waits on the full pipe;
  // the reader takes the text slowly enough that it does wait.
  const pthread_t target = writer.native_handle();
  std::thread signaller([&] {
    while (!written) {
      pthread_kill(target, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    ASSERT_GT(n, 0);
    got.append(buffer, static_cast<std::size_t>(n));
    if (got.size() % (64 * 4096) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  signaller.join();
  writer.join();
  close(ends[0]);
  sigaction(SIGUSR1, &before, nullptr);
  EXPECT_TRUE(whole);
  EXPECT_EQ(got.size(), text.size());
  EXPECT_TRUE(got == text) << "every byte once, in order";
}

TEST(WriteAll, FailsWithErrnoOnADescriptorThatCannotBeWritten) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  errno = 0;
  EXPECT_FALSE(write_all(ends[0], "x")) << "the read end";
  EXPECT_EQ(errno, EBADF);
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
}  // namespace gearfray::files
