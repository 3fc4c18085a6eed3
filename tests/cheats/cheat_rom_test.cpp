// Cheats in running games: our test programs read ROM and RAM while cheats are on, and store
// what they read for the test to look at.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cheats/cheat_list.h"
#include "cheats/cheat_search.h"
#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/power_up.h"

namespace quil {
namespace {

std::string RomPath(const std::string& name) {
    return std::string(QUIL_TEST_ROM_DIR) + "/" + name + ".nes";
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A loaded test program with its cheats, powered up and ready to run frames.
class RunningGame {
public:
    RunningGame(const std::string& name, const std::vector<std::string>& cheats)
        : c_(std::make_unique<Console>()) {
        AttachCheatList(*c_, list_);
        loaded_ = LoadCartridgeImage(*c_, RomPath(name), false) == LoadResult::kLoaded;
        if (!loaded_) return;
        for (const std::string& cheat : cheats) {
            EXPECT_TRUE(AddCheatFromCommandLine(list_, cheat)) << cheat;
        }
        PowerUp(*c_, kPowerUp);
        PrepareFrameLoop(*c_, loop_);
    }
    bool loaded() const { return loaded_; }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) RunFrame(*c_, loop_);
    }
    uint8_t Ram(uint16_t address) const { return c_->ram[address & 0x7FF]; }
    Console& console() { return *c_; }
    CheatList& list() { return list_; }

private:
    std::unique_ptr<Console> c_;
    CheatList list_;
    FrameLoop loop_;
    bool loaded_ = false;
};

TEST(CheatRom, RamCodesHoldTheirValueAcrossFrames) {
    {
        RunningGame game("cheat_ram", {});
        ASSERT_TRUE(game.loaded());
        game.RunFrames(10);
        ASSERT_GE(game.Ram(0x0320), 8);     // NMIs came
        EXPECT_EQ(game.Ram(0x0312), 0xFF);  // and took every life
    }
    struct Case {
        const char* cheat;
        uint8_t lives;
    };
    for (const Case& t : {Case{"0310-03,Lives", 3}, Case{"0B10-05,Lives through a mirror", 5}}) {
        SCOPED_TRACE(t.cheat);
        RunningGame game("cheat_ram", {t.cheat});
        ASSERT_TRUE(game.loaded());
        game.RunFrames(10);
        ASSERT_GE(game.Ram(0x0320), 8);
        EXPECT_EQ(game.Ram(0x0312), 0x00);
        EXPECT_EQ(game.Ram(0x0310), t.lives);
        EXPECT_EQ(game.Ram(0x0311), t.lives);  // what the game itself read
    }
}

TEST(CheatRom, GameGeniePatchesFollowBankSwitches) {
    struct Case {
        std::vector<std::string> cheats;
        // What the program read at $9000-$9002 in bank 0, in bank 1, and at $9000 in bank 0
        // again.
        uint8_t bank0[3], bank1[3], again;
    };
    const Case cases[] = {
        {{}, {0x11, 0x23, 0x33}, {0x22, 0x24, 0x34}, 0x11},
        // ZIAPAE: $9000 = $5A; GLAPZE: $9002 = $3C; in every bank, also after switching back.
        {{"ZIAPAE-GLAPZE,Two codes"}, {0x5A, 0x23, 0x3C}, {0x5A, 0x24, 0x3C}, 0x5A},
        // TTEPAAZZ: $9000 = $66 where $22 is, which only bank 1 holds.
        {{"TTEPAAZZ,Bank 1 only"}, {0x11, 0x23, 0x33}, {0x66, 0x24, 0x34}, 0x11},
        // YYEPPAGG: $9001 = $77 where $44 is, which no bank holds.
        {{"YYEPPAGG,Never"}, {0x11, 0x23, 0x33}, {0x22, 0x24, 0x34}, 0x11},
    };
    const std::vector<uint8_t> file = ReadFile(RomPath("cheat_unrom"));
    for (const Case& t : cases) {
        SCOPED_TRACE(t.cheats.empty() ? "no cheats" : t.cheats[0]);
        RunningGame game("cheat_unrom", t.cheats);
        ASSERT_TRUE(game.loaded());
        game.RunFrames(3);
        ASSERT_GT(game.Ram(0x0330), 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(game.Ram(static_cast<uint16_t>(0x0300 + i)), t.bank0[i]) << i;
            EXPECT_EQ(game.Ram(static_cast<uint16_t>(0x0310 + i)), t.bank1[i]) << i;
        }
        EXPECT_EQ(game.Ram(0x0320), t.again);

        // Switching the cheats off gives the game its own ROM back, byte for byte.
        for (const auto& e : game.list().entries) SetCheatEnabled(game.list(), e.get(), false);
        const CartridgeImage& cart = game.console().cart;
        ASSERT_GE(file.size(), 16u + cart.prgSize);
        EXPECT_TRUE(std::equal(cart.prg, cart.prg + cart.prgSize, file.begin() + 16));
        game.RunFrames(1);
        EXPECT_EQ(game.Ram(0x0300), 0x11);
        EXPECT_EQ(game.Ram(0x0310), 0x22);
        EXPECT_EQ(game.Ram(0x0302), 0x33);
    }
}

TEST(CheatRom, PatchesComeBackAfterAReset) {
    RunningGame game("cheat_unrom", {"ZIAPAE,Six letters"});
    ASSERT_TRUE(game.loaded());
    game.RunFrames(2);
    PowerUp(game.console(), kReset);
    PowerUp(game.console(), kReset);
    game.RunFrames(2);
    EXPECT_EQ(game.Ram(0x0300), 0x5A);
    EXPECT_EQ(game.Ram(0x0310), 0x5A);
    SetCheatEnabled(game.list(), game.list().entries[0].get(), false);
    const std::vector<uint8_t> file = ReadFile(RomPath("cheat_unrom"));
    const CartridgeImage& cart = game.console().cart;
    ASSERT_GE(file.size(), 16u + cart.prgSize);
    EXPECT_TRUE(std::equal(cart.prg, cart.prg + cart.prgSize, file.begin() + 16));
}

TEST(CheatRom, SearchFindsACounterAndAFoundCheatHoldsIt) {
    RunningGame game("cheat_counter", {});
    ASSERT_TRUE(game.loaded());
    const auto ram = [&] {
        return std::span<const uint8_t, kSearchRamSize>(game.console().ram.data(), kSearchRamSize);
    };
    CheatSearch search;
    ClearSearch(search);
    game.RunFrames(4);
    RunSearch(search, ram(), SearchMode::kAll, std::nullopt);
    for (int i = 0; i < 3; ++i) {
        game.RunFrames(20);
        RunSearch(search, ram(), SearchMode::kIncreased, std::nullopt);
    }
    ASSERT_FALSE(search.results.empty());
    EXPECT_EQ(search.results.front(), 0x0340) << "the counter, and nothing that stands still";
    RunSearch(search, ram(), SearchMode::kNotChanged, game.Ram(0x0340));
    EXPECT_EQ(search.results, std::vector<uint16_t>{0x0340});

    CheatEntry* held = AppendCheat(game.list(), NewFoundCheat(0x0340, 2, "Counter"));
    game.RunFrames(30);
    EXPECT_EQ(game.Ram(0x0340), 2);
    EXPECT_EQ(game.console().ppu.state.paletteRam[0] & 0x3F, 0x22)
        << "the backdrop shows the held value";
    RemoveCheat(game.list(), held);
    game.RunFrames(30);
    EXPECT_GT(game.Ram(0x0340), 2) << "free again";
}

}  // namespace
}  // namespace quil
