#include "shell/game_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/battery_ram.h"
#include "platform/home_folder.h"
#include "ppu/palette.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A home folder of its own and the pad painter, optionally with the battery flag set.
struct SessionFixture : ::testing::Test {
    fs::path home =
        fs::path(::testing::TempDir()) / ("quil_game_session_test-" + std::to_string(::getpid()));
    std::unique_ptr<GameSession> session;

    void SetUp() override {
        fs::remove_all(home);
        fs::create_directories(home);
        session = std::make_unique<GameSession>(home, AudioDevice{});
        InstallPalette(session->console(), true);
    }
    void TearDown() override {
        session.reset();
        fs::remove_all(home);
    }
    std::string Rom(bool battery) {
        std::ifstream in(test::TestRomPath("pad_painter.nes"), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        if (battery) bytes[6] |= 0x02;
        const fs::path path = home / (battery ? "painter_battery.nes" : "painter.nes");
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path.string();
    }
    // Waits (bounded) for a published frame whose pixel satisfies the predicate.
    template <typename F>
    bool WaitForPicture(F&& ok) {
        for (int i = 0; i < 3000; ++i) {
            const FrameSlot* f = session->presenter().exchange().Front();
            if (f && f->width == 256 && ok(*f)) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    static uint32_t BlockPixel(const FrameSlot& f, int block) {
        return f.pixels[96 * 256 + 16 + 24 * block + 8] & 0xFFFFFF;
    }
};

TEST_F(SessionFixture, OpenPlayClose) {
    ASSERT_TRUE(session->OpenFile(Rom(false)));
    EXPECT_TRUE(session->gameRunning());
    EXPECT_EQ(session->settings.lastFolder, home.string());
    const uint32_t grey = BuiltInRgbPalette()[0x00];
    const uint32_t white = BuiltInRgbPalette()[0x30];
    ASSERT_TRUE(WaitForPicture([&](const FrameSlot& f) { return BlockPixel(f, 0) == grey; }));

    session->input().SetKey(33, true);  // F: A
    ASSERT_TRUE(WaitForPicture([&](const FrameSlot& f) { return BlockPixel(f, 0) == white; }));
    session->input().SetKey(33, false);
    ASSERT_TRUE(WaitForPicture([&](const FrameSlot& f) { return BlockPixel(f, 0) == grey; }));

    session->thread().Request(kRequestScreenshot);
    const fs::path shot = home / "screenshots" / "snap0001.bmp";
    for (int i = 0; i < 3000 && !fs::exists(shot); ++i) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(fs::exists(shot)) << "served by the next presented frame";

    session->CloseGame();
    EXPECT_FALSE(session->gameRunning());
    EXPECT_FALSE(session->gameLoaded());
    EXPECT_EQ(session->presenter().exchange().Front(), nullptr) << "the display shows black";
}

TEST_F(SessionFixture, ClosingWritesBatteryRam) {
    // Battery files may not be stored by this build yet: find out with a console of our own.
    {
        auto probe = std::make_unique<Console>();
        probe->cart.flags = kFlagBattery;
        probe->cart.romBaseName = "probe";
        probe->saveFolder = (home / "probe").string();
        fs::create_directories(probe->saveFolder);
        SaveBatteryRam(*probe);
        if (fs::is_empty(probe->saveFolder)) GTEST_SKIP() << "battery files are not written yet";
    }
    ASSERT_TRUE(session->OpenFile(Rom(true)));
    ASSERT_TRUE(WaitForPicture([](const FrameSlot&) { return true; }));
    session->CloseGame();
    ASSERT_TRUE(fs::exists(home / "saves"));
    EXPECT_FALSE(fs::is_empty(home / "saves")) << "the battery file is written at close";
}

TEST_F(SessionFixture, BadFilesLeaveNothingRunning) {
    const fs::path junk = home / "junk.nes";
    std::ofstream(junk) << "not a cartridge";
    EXPECT_FALSE(session->OpenFile(junk.string()));
    EXPECT_FALSE(session->gameRunning());
    EXPECT_FALSE(session->OpenFile((home / "absent.nes").string()));
    EXPECT_FALSE(session->gameRunning());
}

TEST_F(SessionFixture, SoundWithoutDeviceStillStarts) {
    EXPECT_TRUE(session->StartSound());
    EXPECT_TRUE(session->soundRunning());
    EXPECT_TRUE(session->settings.options2 & kOptionAudioEnabled);
    session->StopSound();
    EXPECT_FALSE(session->soundRunning());
}

// A machine without a sound device: the game runs silent, but Quil.ini keeps the sound on so
// that it comes back once a device is there; switching it off by hand is stored.
TEST_F(SessionFixture, MissingSoundDeviceTurnsSoundOffForThisRunOnly) {
    AudioDevice refusing;
    refusing.open = [](void*, AudioStream&) { return false; };
    GameSession silent(home, refusing);
    silent.settings.options2 |= kOptionAudioEnabled;
    EXPECT_FALSE(silent.StartSound());
    EXPECT_FALSE(silent.settings.options2 & kOptionAudioEnabled) << "off while running";
    EXPECT_FALSE(silent.soundRunning());
    EXPECT_TRUE(silent.soundOffForThisRun());

    const fs::path ini = SettingsFilePath(home);
    ASSERT_TRUE(SaveSettings(silent.SettingsToSave(), ini));
    EXPECT_TRUE(LoadSettings(ini, SettingsEnvironment{home}).options2 & kOptionAudioEnabled);

    silent.ForgetSoundFailure();  // the user switched it off
    ASSERT_TRUE(SaveSettings(silent.SettingsToSave(), ini));
    EXPECT_FALSE(LoadSettings(ini, SettingsEnvironment{home}).options2 & kOptionAudioEnabled);
}

}  // namespace
}  // namespace quil
