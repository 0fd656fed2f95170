#include "platform/screen_size.h"

#include <gtest/gtest.h>

#include "platform/fake_hub.h"
#include "sound/fake_sound.h"
#include "shell/gearfray.h"

namespace gearfray {
namespace {

const std::string kSmall =
    "Gearfray needs a terminal of at least 80 columns by 24 lines (this one is 60 by 20). "
    "Enlarge it, or press Enter to go on.";

TEST(ScreenSize, AFullSizeTerminalOrNoneIsNeverAskedAbout) {
  for (std::optional<TerminalSize> size :
       {std::optional<TerminalSize>{{80, 24}}, std::optional<TerminalSize>{{80, 25}},
        std::optional<TerminalSize>{{200, 60}}, std::optional<TerminalSize>{}}) {
    FakeHub fake;
    fake.console.size = size;
    fake.console.type_line("7");
    EXPECT_THROW(gearfray_main(fake.console, fake.commands, fake.folder, fake.clock), ProgramExit);
    EXPECT_EQ(fake.console.resize_waits, 0);
    EXPECT_EQ(fake.console.output().find("needs a terminal"), std::string::npos);
  }
  for (TerminalSize size : {TerminalSize{80, 23}, TerminalSize{79, 24}}) {
    FakeHub fake;
    fake.console.size = size;
    fake.console.type_line("");
    fake.console.type_line("7");
    EXPECT_THROW(gearfray_main(fake.console, fake.commands, fake.folder, fake.clock), ProgramExit);
    EXPECT_EQ(fake.console.resize_waits, 1) << size.columns << " by " << size.rows;
  }
}

// What makes 24 rows enough: the title, the menu and its questions leave
// the screen's last row empty.
TEST(ScreenSize, TheHubWritesNothingOnTheLastRow) {
  FakeHub fake;
  for (const char* line : {"9", "", "5", "n", "x", "4", "x", "7"}) fake.console.type_line(line);
  EXPECT_THROW(gearfray_main(fake.console, fake.commands, fake.folder, fake.clock), ProgramExit);
  ASSERT_GE(fake.console.cleared_screens().size(), 6u);
  for (const std::string& screen : fake.console.cleared_screens())
    EXPECT_TRUE(screen.ends_with("\n\n")) << screen;
  EXPECT_TRUE(fake.console.screen().dump().ends_with("\n\n"));
}

TEST(ScreenSize, TheTitleWaitsUntilTheTerminalIsLargeEnough) {
  FakeHub fake;
  fake.console.size = TerminalSize{60, 20};
  fake.console.resizes = {{79, 30}, {100, 40}};
  fake.console.type_line("7");
  EXPECT_THROW(gearfray_main(fake.console, fake.commands, fake.folder, fake.clock), ProgramExit);
  EXPECT_EQ(fake.console.resize_waits, 2);
  // The message stands alone at the top of a cleared screen, told anew
  // for every size that is still too small; then the title follows.
  const auto& screens = fake.console.cleared_screens();
  ASSERT_GE(screens.size(), 3u);
  // (The 80-column screen of the fake wraps the message after "by ".)
  EXPECT_EQ(screens[1].substr(0, kSmall.size() + 1), kSmall.substr(0, 79) + "\n" + kSmall.substr(80) + "\n");
  EXPECT_NE(screens[2].find("(this one is 79 by\n30)"), std::string::npos);
  EXPECT_NE(screens[3].find("Gearfray"), std::string::npos);
  EXPECT_EQ(screens[3].find("needs a terminal"), std::string::npos);
}

TEST(ScreenSize, EnterGoesOnAndTheSameSizeIsNotAskedAboutAgain) {
  FakeHub fake;
  fake.console.size = TerminalSize{60, 20};
  fake.console.type_line("");   // Enter at the message
  fake.console.type_line("9");  // a wrong option redraws the menu
  fake.console.type_line("7");
  EXPECT_THROW(gearfray_main(fake.console, fake.commands, fake.folder, fake.clock), ProgramExit);
  EXPECT_EQ(fake.console.resize_waits, 1);
  EXPECT_EQ(fake.sound->beeps(), 1);  // the 9 was the menu's answer, not the message's
  EXPECT_EQ(fake.console.screen().row_text(1).substr(0, 30), "Thank you for playing Gearfray");
}

TEST(ScreenSize, AnotherSmallSizeOrOneAfterALargeOneIsAskedAboutAgain) {
  FakeHub fake;
  fake.console.size = TerminalSize{60, 20};
  fake.console.type_line("");
  fake.console.clear_screen();
  fake.console.clear_screen();
  EXPECT_EQ(fake.console.resize_waits, 1);
  fake.console.size = TerminalSize{70, 20};
  fake.console.type_line("");
  fake.console.clear_screen();
  EXPECT_EQ(fake.console.resize_waits, 2);
  fake.console.size = TerminalSize{80, 25};
  fake.console.clear_screen();
  fake.console.size = TerminalSize{70, 20};
  fake.console.clear_screen();  // the input has ended: it goes on at once
  EXPECT_EQ(fake.console.resize_waits, 3);
  fake.console.clear_screen();
  EXPECT_EQ(fake.console.resize_waits, 3);
}

TEST(ScreenSize, EndOfInputAtTheMessageGoesOn) {
  FakeHub fake;
  fake.console.size = TerminalSize{10, 3};
  EXPECT_THROW(gearfray_main(fake.console, fake.commands, fake.folder, fake.clock),
               ProgramExit);  // the menu's end of input leaves
  EXPECT_EQ(fake.console.resize_waits, 1);
  EXPECT_EQ(fake.console.screen().row_text(1).substr(0, 30), "Thank you for playing Gearfray");
}

}  // namespace
}  // namespace gearfray
