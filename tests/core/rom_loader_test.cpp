#include "core/rom_loader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/cartridge.h"
#include "support/cartridge_fixtures.h"

namespace quil {
namespace {

using test::MakeImage;
using test::TempDir;
using test::WriteFile;

// A host that records what the loader asked of it.
struct RecordingHost {
    RomLoadHost host;
    std::vector<std::string> messages;
    std::vector<std::string> calls;

    RecordingHost() {
        host.closeRunning = [this](Console& c) {
            calls.push_back("close");
            UnloadCartridgeImage(c);
        };
        host.setStatusText = [this](int field, const std::string& text) {
            EXPECT_EQ(field, 0);
            messages.push_back(text);
        };
        host.loadCheats = [this](Console&) { calls.push_back("cheats"); };
        host.start = [this](Console&, bool nsf) { calls.push_back(nsf ? "start nsf" : "start"); };
        host.loaded = [this](const std::string&, bool nsf) {
            calls.push_back(nsf ? "loaded nsf" : "loaded");
        };
    }
};

class RomLoader : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<Console> c = std::make_unique<Console>();
    RecordingHost rec;
    std::vector<uint8_t> image = [] {
        std::vector<uint8_t> image = MakeImage({.mapper = 0, .prgBanks = 2, .chrBanks = 1});
        // Reset vector $C123 at the end of PRG.
        const size_t vector = 16 + 2 * 16384 - 4;
        image[vector] = 0x23;
        image[vector + 1] = 0xC1;
        return image;
    }();

    bool Load(const std::string& path, bool start = true) {
        return LoadRomFile(*c, rec.host, path, start);
    }
};

TEST_F(RomLoader, LoadsPowersUpAndStarts) {
    const std::string path = dir.Path("Game (E).nes");
    WriteFile(path, image);
    ASSERT_TRUE(Load(path));
    EXPECT_EQ(rec.messages, std::vector<std::string>{"Loaded - [ Game (E).nes ]"});
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"close", "cheats", "start", "loaded"}));
    EXPECT_EQ(c->cart.romBaseName, "Game (E)");
    EXPECT_EQ(c->cart.stateFileName, "Game (E).qst");
    EXPECT_EQ(c->cart.region, 1u);
    EXPECT_EQ(c->cart.nsfMode, 0u);
    EXPECT_EQ(c->cpu.PC, 0xC123u);
    EXPECT_EQ(c->cpu.S, 0xFD);
}

TEST_F(RomLoader, WithoutStartLoadsAndStaysStopped) {
    const std::string path = dir.Path("game.nes");
    WriteFile(path, image);
    ASSERT_TRUE(Load(path, false));
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"close", "cheats"}));
    EXPECT_TRUE(c->cart.loaded());
    EXPECT_EQ(c->cpu.PC, 0u);
}

TEST_F(RomLoader, ExtensionsAreComparedWithoutCase) {
    WriteFile(dir.Path("a.NES"), image);
    test::WriteZip(dir.Path("b.Zip"), {{"b.nes", image}});
    EXPECT_TRUE(Load(dir.Path("a.NES")));
    EXPECT_TRUE(Load(dir.Path("b.Zip")));
    EXPECT_EQ(rec.messages.back(), "Loaded - [ b.Zip ]");
    EXPECT_EQ(c->cart.romBaseName, "b");
}

TEST_F(RomLoader, ReportsEachFailureWithItsMessage) {
    WriteFile(dir.Path("corrupt.nes"), {'N', 'E', 'S', 0x1A, 2, 1});
    WriteFile(dir.Path("mapper6.nes"), MakeImage({.mapper = 6}));
    WriteFile(dir.Path("mapper0.nes"), image);
    std::filesystem::create_directory(dir.Path("dotted.nes"));
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {dir.Path("absent.nes"), "Error: file missing or corrupt"},
        {dir.Path("corrupt.nes"), "Error: file missing or corrupt"},
        {dir.Path("absent.zip"), "Error: file missing or corrupt"},
        {dir.Path("mapper6.nes"), "Error: Mapper #6 unsupported"},
        {dir.Path("game.txt"), "Error: Unknown file extension"},
        {dir.Path("dotted.nes/noextension"), "Error: Unknown file extension"},
        {dir.Path("song.nsf"), "Error: Failed to load NSF"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        ASSERT_TRUE(Load(dir.Path("mapper0.nes")));  // something runs before each failure
        rec.messages.clear();
        rec.calls.clear();
        EXPECT_FALSE(Load(k.path));
        EXPECT_EQ(rec.messages, std::vector<std::string>{k.message});
        EXPECT_EQ(rec.calls, std::vector<std::string>{"close"});  // the running game was closed
        EXPECT_FALSE(c->cart.loaded());
    }
}

TEST_F(RomLoader, ShortPathFailsWithoutClosingAnything) {
    EXPECT_FALSE(Load(".nes"));
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(RomLoader, NsfGoesToThePlayer) {
    rec.host.loadNsf = [](Console&, const std::string& path) {
        return path.find("good") != std::string::npos;
    };
    EXPECT_FALSE(Load("/music/bad.nsf"));
    EXPECT_EQ(rec.messages, std::vector<std::string>{"Error: Failed to load NSF"});
    rec.messages.clear();
    rec.calls.clear();
    ASSERT_TRUE(Load("/music/good.NSF"));
    EXPECT_EQ(c->cart.nsfMode, 1u);
    EXPECT_EQ(rec.messages, std::vector<std::string>{"Loaded - [ good.NSF ]"});
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"close", "start nsf", "loaded nsf"}));
}

TEST(RegionForPath, FollowsTheSettingOrTheTagsInTheWholePath) {
    struct Case {
        const char* path;
        int setting;
        uint32_t region;
    };
    const Case cases[] = {
        {"/roms/Game (E).nes", kRegionAutomatic, 1},
        {"/roms/game (g) [!].zip", kRegionAutomatic, 1},
        {"/roms/Game (U).nes", kRegionAutomatic, 0},
        {"/roms/Europe (E)/Game (U).nes", kRegionAutomatic, 1},
        {"/roms/Game (Sw).nes", kRegionAutomatic, 1},
        {"/roms/Game (F).nes", kRegionAutomatic, 1},
        {"/roms/Game (A).nes", kRegionAutomatic, 1},
        {"/roms/Game (I).nes", kRegionAutomatic, 1},
        {"/roms/Game (J).nes", kRegionAutomatic, 0},
        {"/roms/Game E.nes", kRegionAutomatic, 0},
        {"/roms/Game (E).nes", kRegionNtsc, 0},
        {"/roms/Game (U).nes", kRegionPal, 1},
        // No-Intro region groups: PAL only when every region named is a PAL one.
        {"/roms/Game (Europe).zip", kRegionAutomatic, 1},
        {"/roms/Game (Europe, Australia) (Rev 1).nes", kRegionAutomatic, 1},
        {"/roms/Game (Germany) (En,De).nes", kRegionAutomatic, 1},
        {"/roms/Game (France).nes", kRegionAutomatic, 1},
        {"/roms/Game (Italy).nes", kRegionAutomatic, 1},
        {"/roms/Game (Spain).nes", kRegionAutomatic, 1},
        {"/roms/Game (Sweden).nes", kRegionAutomatic, 1},
        {"/roms/Game (Netherlands).nes", kRegionAutomatic, 1},
        {"/roms/Game (Scandinavia).nes", kRegionAutomatic, 1},
        {"/roms/Game (UK).nes", kRegionAutomatic, 1},
        {"/roms/Game (USA, Europe).nes", kRegionAutomatic, 0},
        {"/roms/Game (Japan, Europe).nes", kRegionAutomatic, 0},
        {"/roms/Game (World).nes", kRegionAutomatic, 0},
        {"/roms/Game (USA).nes", kRegionAutomatic, 0},
        {"/roms/Game (Europe).nes", kRegionNtsc, 0},
        {"/roms/Game (Europe (Beta).nes", kRegionAutomatic, 0},
        {"/roms/Europe Hits/Game (Japan).nes", kRegionAutomatic, 0},
    };
    for (const Case& k : cases) EXPECT_EQ(RegionForPath(k.path, k.setting), k.region) << k.path;
}

TEST_F(RomLoader, RegionIsDecidedFromTheFullPath) {
    std::filesystem::create_directory(dir.Path("Europe (E)"));
    const std::string path = dir.Path("Europe (E)/Game (U).nes");
    WriteFile(path, image);
    ASSERT_TRUE(Load(path));
    EXPECT_EQ(c->cart.region, 1u);
    rec.host.regionSetting = kRegionNtsc;
    ASSERT_TRUE(Load(path));
    EXPECT_EQ(c->cart.region, 0u);
}

TEST_F(RomLoader, Nes2TimingMakesTheAutomaticRegionPal) {
    struct Case {
        uint8_t timing;
        int setting;
        uint32_t region;
    };
    const Case cases[] = {
        {0, kRegionAutomatic, 0}, {1, kRegionAutomatic, 1}, {2, kRegionAutomatic, 0},
        {3, kRegionAutomatic, 1}, {1, kRegionNtsc, 0},      {0, kRegionPal, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.timing);
        const std::string path = dir.Path("Game.nes");
        WriteFile(path, MakeImage({.nes2 = true, .byte12 = k.timing}));
        rec.host.regionSetting = k.setting;
        ASSERT_TRUE(Load(path));
        EXPECT_EQ(c->cart.region, k.region);
    }
}

TEST_F(RomLoader, Nes2MapperBeyond255IsNamedInTheError) {
    const std::string path = dir.Path("Game.nes");
    WriteFile(path, MakeImage({.mapper = 0x123, .nes2 = true}));
    EXPECT_FALSE(Load(path));
    EXPECT_EQ(rec.messages.back(), "Error: Mapper #291 unsupported");
}

TEST_F(RomLoader, HeadlessLoadPrintsTheMessages) {
    WriteFile(dir.Path("game.nes"), image);
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(LoadRomFileHeadless(*c, dir.Path("game.nes"), out));
    EXPECT_EQ(c->cpu.PC, 0xC123u);
    EXPECT_FALSE(LoadRomFileHeadless(*c, dir.Path("none.zip"), out));
    EXPECT_FALSE(LoadRomFileHeadless(*c, dir.Path("game.gb"), out));
    std::rewind(out);
    char text[256] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, out);
    std::fclose(out);
    EXPECT_EQ(std::string(text, n),
              "Loaded - [ game.nes ]\nError: file missing or corrupt\n"
              "Error: Unknown file extension\n");
}

}  // namespace
}  // namespace quil
