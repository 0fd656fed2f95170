/*
 * Builds an installed game's layout in a scratch folder, with the script and an executable
 * compiler but no sample folder until add() makes one, and checks the folder choice, the preparing
 * command and the problem named for each missing piece.
 */
#include "shell/play_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "files/test_folder.h"

namespace gearfray {
namespace {

// An installed game's share/gearfray and companion folder, in a scratch
// folder: what `gearfray play` looks for.
class PlayFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = folder_.path() + "/share";
    tools_ = folder_.path() + "/libexec";
    mkdir(data_.c_str(), 0755);
    mkdir(tools_.c_str(), 0755);
    std::ofstream(data_ + "/prepare-play-folder.sh") << "#!/bin/sh\n";
    std::ofstream(tools_ + "/compile") << "#!/bin/sh\n";
    // The compiler must be executable, since plan_play_folder checks it with access(X_OK).
    chmod((tools_ + "/compile").c_str(), 0755);
  }
  void add(const std::string& set) { mkdir((data_ + "/" + set).c_str(), 0755); }

  files::TestFolder folder_;
  std::string data_;
  std::string tools_;
};

TEST_F(PlayFolderTest, TheFolderIsGearfrayPlayElseHomesGearfrayPlay) {
  add("samples");
  EXPECT_EQ(plan_play_folder("/p/mine", "/home/ann", data_, tools_).folder, "/p/mine");
  EXPECT_EQ(plan_play_folder("", "/home/ann", data_, tools_).folder, "/home/ann/gearfray-play");
  EXPECT_EQ(plan_play_folder(nullptr, "/home/ann", data_, tools_).folder, "/home/ann/gearfray-play");
  // Unset and empty values alike leave no folder, only a problem.
  EXPECT_NE(plan_play_folder(nullptr, nullptr, data_, tools_).problem, "");
  EXPECT_NE(plan_play_folder("", "", data_, tools_).problem, "");
}

TEST_F(PlayFolderTest, EverySampleFolderThereIsGoesToTheScript) {
  add("samples");
  PlayFolderPlan plan = plan_play_folder("/p", nullptr, data_, tools_);
  ASSERT_EQ(plan.problem, "");
  EXPECT_EQ(preparation_command(plan),
            (std::vector<std::string>{"bash", data_ + "/prepare-play-folder.sh", "/p",
                                      data_ + "/samples", tools_ + "/compile"}));
  // A ladder folder joins as an extra argument after the compiler, not beside the samples.
  add("ladder");
  plan = plan_play_folder("/p", nullptr, data_, tools_);
  EXPECT_EQ(preparation_command(plan),
            (std::vector<std::string>{"bash", data_ + "/prepare-play-folder.sh", "/p",
                                      data_ + "/samples", tools_ + "/compile",
                                      data_ + "/ladder"}));
}

TEST_F(PlayFolderTest, AGameWithoutItsFilesSaysWhatIsMissing) {
  // no sample folder at all
  EXPECT_NE(plan_play_folder("/p", nullptr, data_, tools_).problem.find("sample robots"),
            std::string::npos);
  add("samples");
  // An empty data folder fails at the script check, whose message also names the sample robots.
  EXPECT_NE(plan_play_folder("/p", nullptr, "", tools_).problem.find("sample robots"),
            std::string::npos);
  EXPECT_NE(plan_play_folder("/p", nullptr, data_, "").problem.find("GEARFRAY_TOOLS"),
            std::string::npos);
  // A compiler that exists but cannot be run is reported the same as a missing tools folder.
  chmod((tools_ + "/compile").c_str(), 0644);
  EXPECT_NE(plan_play_folder("/p", nullptr, data_, tools_).problem.find("GEARFRAY_TOOLS"),
            std::string::npos);
}

}  // namespace
}  // namespace gearfray
