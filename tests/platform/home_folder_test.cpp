#include "platform/home_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace quil {
namespace {

namespace fs = std::filesystem;

class HomeFolderChoice : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("quil-home-test-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
    }
    void TearDown() override { fs::remove_all(root_); }
    HomeFolderSources Sources() const {
        return {.quilHome = "",
                .executableFolder = root_ / "bin",
                .xdgDataHome = "/xdg/data",
                .userHome = "/home/ann",
                .currentFolder = "/home/player/here"};
    }
    void Touch(const char* name) { std::ofstream(root_ / "bin" / name) << ""; }
    fs::path root_;
};

TEST_F(HomeFolderChoice, FollowsTheOrderOfPreference) {
    HomeFolderSources s = Sources();
    EXPECT_EQ(ChooseHomeFolder(s), "/xdg/data/quil");
    s.xdgDataHome = "";
    EXPECT_EQ(ChooseHomeFolder(s), "/home/ann/.local/share/quil");
    s.xdgDataHome = "relative/data";
    EXPECT_EQ(ChooseHomeFolder(s), "/home/ann/.local/share/quil")
        << "a relative XDG path is ignored";

    Touch("Quil.ini");
    EXPECT_EQ(ChooseHomeFolder(s), root_ / "bin") << "a settings file beside the program";
    fs::remove(root_ / "bin" / "Quil.ini");
    Touch("portable");
    EXPECT_EQ(ChooseHomeFolder(s), root_ / "bin") << "a portable marker beside the program";

    s.quilHome = "/srv/quil";
    EXPECT_EQ(ChooseHomeFolder(s), "/srv/quil") << "$QUIL_HOME wins over everything";
    s.quilHome = "mine/../quil";
    EXPECT_EQ(ChooseHomeFolder(s), "/home/player/here/quil") << "made absolute once, at start-up";
}

TEST(SettingFolder, RelativeSettingsLieInTheHomeFolder) {
    const fs::path home = "/home/ann/.local/share/quil";
    struct Case {
        std::string_view setting;
        fs::path expected;
        bool relative;
    };
    const Case cases[] = {
        {".\\saves", home / "saves", true},
        {"./saves", home / "saves", true},
        {"saves", home / "saves", true},
        {".\\screenshots\\", home / "screenshots", true},
        {".\\games\\..\\saves", home / "games" / ".." / "saves", true},
        {"", home, true},
        {".", home, true},
        {"/media/nes/saves", "/media/nes/saves", false},
        {"/media/odd\\name", "/media/odd\\name", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveSettingFolder(home, c.setting), c.expected) << c.setting;
        EXPECT_EQ(IsRelativeSettingPath(c.setting), c.relative) << c.setting;
    }
    EXPECT_EQ(SettingsFilePath(home), home / "Quil.ini");
}

}  // namespace
}  // namespace quil
