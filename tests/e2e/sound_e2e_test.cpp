// The hub with real sound: played on a sound device and rendered to a file
// at once, in a terminal, then left.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "tests/e2e/pty_session.h"
#include "tests/support/terminal_checks.h"

namespace gearfray::e2e {
namespace {

TEST(SoundEndToEnd, LivePlaybackBeepsAndLeavesTheTerminalAsItWas) {
  std::string pattern = (std::filesystem::temp_directory_path() / "gearfray-sound-XXXXXX").string();
  std::string folder = mkdtemp(pattern.data());
  std::string wav = folder + "/session.wav";
  {
    // SDL's dummy device stands in for a sound card: it takes the samples
    // at the real pace from the audio thread and drops them.
    PtySession game(GEARFRAY_BINARY, folder,
                    {"SDL_AUDIODRIVER=dummy", "GEARFRAY_SOUND=auto,wav:" + wav});
    ASSERT_TRUE(game.wait_for(15, 21, "Option: ")) << game.screen();
    game.type("9\r");
    ASSERT_TRUE(game.wait_for(15, 21, "Option: " + std::string(10, ' '))) << game.screen();
    game.type("7\r");
    int status = game.wait_exit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(game.screen(), "Thank you for playing Gearfray\n" + std::string(24, '\n'));
    EXPECT_TRUE(terminal_restored(game));
  }
  // The three seconds of the title and one beep's 36 ms, completed at exit.
  std::error_code error;
  EXPECT_EQ(std::filesystem::file_size(wav, error), 44u + 2u * 48u * (3000u + 36u)) << error.message();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace gearfray::e2e
