// The player thread: frames with song changes from controller 1, the screen drawn and shown,
// minimised windows, pause and the shared lock; and the cartridge-open path handing an .nsf
// file to the player.
#include "nsf/nsf_thread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/rom_loader.h"
#include "nsf/nsf_screen.h"
#include "nsf/nsf_test_support.h"

namespace quil {
namespace {

using namespace std::chrono_literals;

template <typename F>
bool WaitFor(F&& done) {
    for (int i = 0; i < 3000 && !done(); ++i) std::this_thread::sleep_for(1ms);
    return done();
}

// Five songs; init stores the song number at $00, play counts frames at $01.
test::NsfBuilder FiveSongs() {
    test::NsfBuilder b;
    b.totalSongs = 5;
    b.startingSong = 2;
    b.initAddress = 0x8000;
    b.playAddress = 0x8010;
    b.Code(0x8000, {0x85, 0x00, 0x60});
    b.Code(0x8010, {0xE6, 0x01, 0x60});
    return b;
}

struct NsfThreadFixture : ::testing::Test {
    std::unique_ptr<Console> c = std::make_unique<Console>();
    NsfPlayer player;
    std::atomic<uint8_t> pad{0};
    std::atomic<bool> minimised{false};
    std::atomic<int> presented{0};
    // A clock that moves only when the thread sleeps, so every sleep it asks for is seen.
    std::atomic<uint32_t> clockMs{0};
    std::vector<uint32_t> sleeps;
    std::mutex sleepsMutex;

    NsfThreadHost Host() {
        NsfThreadHost h;
        h.readInput = [this](Console& con) { con.ports.padState[0] = pad.load(); };
        h.minimised = [this] { return minimised.load(); };
        h.presentFrame = [this](Console&) { ++presented; };
        h.nowMs = [this] { return clockMs.load(); };
        h.sleepMs = [this](uint32_t ms) {
            std::lock_guard lock(sleepsMutex);
            sleeps.push_back(ms);
            clockMs += ms;
        };
        return h;
    }
    void SetUp() override { ASSERT_TRUE(LoadNsfFromMemory(*c, player, FiveSongs().Bytes())); }
};

TEST_F(NsfThreadFixture, PlaysChangesSongsAndDrawsTheScreen) {
    NsfThread t(*c, player, Host());
    t.Start();
    ASSERT_TRUE(WaitFor([&] { return presented > 3; }));
    {
        std::lock_guard lock(t.thread().emulationLock());
        EXPECT_EQ(player.currentSong, 1u);
        EXPECT_GT(c->ram[1], 0);
        // The screen went to the player's own buffer (no display surface was given).
        const uint32_t* px = t.screenPixels();
        int label = 0;
        for (int i = 0; i < 256 * 240; ++i) label += px[i] == kNsfLabelColour;
        EXPECT_GT(label, 0);
        // Holding Right: each changing frame first waits 100 ms (on the host's clock here).
        pad = kPadRight;
    }
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(t.thread().emulationLock());
        return player.currentSong == 4u;
    }));
    {
        std::lock_guard lock(t.thread().emulationLock());
        pad = 0;
        EXPECT_EQ(c->ram[0], 4);
    }
    t.Stop();
    EXPECT_FALSE(t.running());
    EXPECT_GE(sleeps.size(), 3u);
    // Song changes wait 100 ms each; all other sleeps are pacing, at most a frame.
    EXPECT_GE(std::count(sleeps.begin(), sleeps.end(), 100u), 3);
    for (uint32_t ms : sleeps) EXPECT_TRUE(ms == 100 || ms <= 17) << ms;
    EXPECT_GT(std::count_if(sleeps.begin(), sleeps.end(), [](uint32_t ms) { return ms >= 15; }), 0)
        << "paced to 60 frames a second";
}

TEST_F(NsfThreadFixture, MinimisedNothingIsDrawnOrShown) {
    minimised = true;
    NsfThread t(*c, player, Host());
    t.Start();
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(t.thread().emulationLock());
        return c->ram[1] > 5;
    }));
    t.Stop();
    EXPECT_EQ(presented, 0);
    for (int i = 0; i < 256 * 240; ++i) ASSERT_EQ(t.screenPixels()[i], 0u);
}

TEST_F(NsfThreadFixture, DrawsIntoTheDisplaySurfaceAndPausesLikeTheEmulationThread) {
    std::vector<uint32_t> surface(256 * 240, 0x123456);
    NsfThread t(*c, player, Host());
    t.loop().hostPixels = reinterpret_cast<uint8_t*>(surface.data());
    t.loop().hostPitch = 256 * 4;
    t.loop().hostDepth = 32;
    t.Start();
    ASSERT_TRUE(WaitFor([&] { return presented > 2; }));

    t.thread().TogglePause();
    ASSERT_TRUE(WaitFor([&] { return t.thread().threadSuspended(); }));
    const int at = presented;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(presented, at);
    t.thread().Step();
    ASSERT_TRUE(WaitFor([&] { return presented == at + 1 && t.thread().threadSuspended(); }));
    t.thread().TogglePause();
    ASSERT_TRUE(WaitFor([&] { return presented > at + 2; }));
    t.Stop();

    EXPECT_EQ(surface[0], 0u) << "cleared to black";
    int white = 0;
    for (uint32_t px : surface) white += px == kNsfTextColour;
    EXPECT_GT(white, 0);
}

TEST_F(NsfThreadFixture, ResetRestartsTheSong) {
    NsfThread t(*c, player, Host());
    t.Start();
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(t.thread().emulationLock());
        return player.frameCount > 200;
    }));
    t.Reset();
    {
        std::lock_guard lock(t.thread().emulationLock());
        EXPECT_TRUE(t.running());
        EXPECT_EQ(player.currentSong, 1u);
        EXPECT_LT(player.frameCount, 200u) << "the time starts again";
    }
    t.Stop();
}

TEST(NsfOpen, TheFileOpenPathHandsNsfFilesToThePlayer) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("quil-nsf-open-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path good = dir / "Tune.NSF";
    const auto bytes = FiveSongs().Bytes();
    std::ofstream(good, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    auto wrong = FiveSongs();
    wrong.version = 2;
    const fs::path bad = dir / "old.nsf";
    const auto badBytes = wrong.Bytes();
    std::ofstream(bad, std::ios::binary)
        .write(reinterpret_cast<const char*>(badBytes.data()),
               static_cast<std::streamsize>(badBytes.size()));

    auto c = std::make_unique<Console>();
    NsfPlayer player;
    std::vector<std::string> status, boxes;
    bool startedNsf = false;
    RomLoadHost host;
    host.setStatusText = [&](int, const std::string& text) { status.push_back(text); };
    host.loadNsf = [&](Console& con, const std::string& path) {
        return LoadNsf(con, player, path, [&](const std::string& t) { boxes.push_back(t); });
    };
    host.start = [&](Console&, bool nsf) { startedNsf = nsf; };

    EXPECT_TRUE(LoadRomFile(*c, host, good, true));
    EXPECT_TRUE(startedNsf);
    EXPECT_EQ(c->cart.nsfMode, 1u);
    EXPECT_EQ(status.back(), "Loaded - [ Tune.NSF ]");
    EXPECT_EQ(c->ram[0], 1) << "the starting song (2) was initialised";

    EXPECT_FALSE(LoadRomFile(*c, host, bad, true));
    EXPECT_EQ(status.back(), "Error: Failed to load NSF");
    EXPECT_EQ(boxes, std::vector<std::string>{"Sorry this NSF's format is not revision 1.0"});
    fs::remove_all(dir);
}

}  // namespace
}  // namespace quil
