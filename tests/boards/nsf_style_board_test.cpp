// The NSF-style board (mapper 31): eight 4 KB banks chosen at $5FF8-$5FFF, seen through the CPU,
// through cheat patches and across a save state.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "boards/board_test_support.h"
#include "cheats/cheat_list.h"
#include "cheats/rom_patches.h"
#include "core/bus.h"
#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/power_up.h"
#include "core/state_serializer.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

using namespace test;

using Banks = std::array<int, 8>;  // 4 KB bank shown at $8000, $9000, ... $F000

// An image of prgBanks x 16 KB whose every 4 KB bank starts with its own number and ends with
// its number + $80.
std::vector<uint8_t> NumberedImage(uint32_t prgBanks, uint32_t chrBanks) {
    std::vector<uint8_t> image =
        MakeImage({.mapper = 31, .prgBanks = prgBanks, .chrBanks = chrBanks});
    for (uint32_t b = 0; b < prgBanks * 4; ++b) {
        image[16 + b * 0x1000] = static_cast<uint8_t>(b);
        image[16 + b * 0x1000 + 0xFFF] = static_cast<uint8_t>(b + 0x80);
    }
    return image;
}

std::unique_ptr<Console> Load(const std::vector<uint8_t>& image) {
    auto c = std::make_unique<Console>();
    EXPECT_EQ(LoadCartridgeFromMemory(*c, image), LoadResult::kLoaded);
    PowerUp(*c, kPowerUp);
    return c;
}

void ExpectPrg(Console& c, const Banks& banks) {
    for (int n = 0; n < 8; ++n) {
        const auto base = static_cast<uint16_t>(0x8000 + n * 0x1000);
        EXPECT_EQ(ReadBus(c, base), banks[n]) << "bank at $" << std::hex << base;
        EXPECT_EQ(ReadBus(c, static_cast<uint16_t>(base + 0xFFF)), banks[n] + 0x80)
            << "end of the bank at $" << std::hex << base;
    }
}

TEST(NsfStyleBoard, SelectsEachFourKilobyteBankOnItsOwn) {
    struct Case {
        const char* name;
        uint32_t prgBanks;
        std::vector<Write> writes;
        Banks banks;
    } cases[] = {
        {"power-up shows the last bank everywhere", 4, {}, {15, 15, 15, 15, 15, 15, 15, 15}},
        {"each register its own slot",
         4,
         {{0x5FF8, 0},
          {0x5FF9, 1},
          {0x5FFA, 2},
          {0x5FFB, 3},
          {0x5FFC, 4},
          {0x5FFD, 5},
          {0x5FFE, 6},
          {0x5FFF, 7}},
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"odd banks in even slots and the reverse",
         4,
         {{0x5FF8, 9}, {0x5FF9, 2}, {0x5FFC, 13}, {0x5FFF, 0}},
         {9, 2, 15, 15, 13, 15, 15, 0}},
        {"numbers past the image wrap",
         4,
         {{0x5FF8, 17}, {0x5FFB, 0xFE}},
         {1, 15, 15, 14, 15, 15, 15, 15}},
        {"a 48 KB image wraps by its 12 banks",
         3,
         {{0x5FF8, 13}, {0x5FFA, 11}},
         {1, 11, 11, 11, 11, 11, 11, 11}},
        {"writes beside the registers change nothing",
         4,
         {{0x5FF7, 3}, {0x5000, 3}, {0x8000, 3}, {0xFFFF, 3}, {0x6000, 3}},
         {15, 15, 15, 15, 15, 15, 15, 15}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = Load(NumberedImage(k.prgBanks, 0));
        WriteAll(*c, k.writes);
        ExpectPrg(*c, k.banks);
    }
}

TEST(NsfStyleBoard, ProgramRunsCodeAndReadsDataFromSwitchedBanks) {
    auto c = std::make_unique<Console>();
    ASSERT_EQ(LoadCartridgeImage(*c, TestRomPath("banks_mapper31.nes"), false),
              LoadResult::kLoaded);
    PowerUp(*c, kPowerUp);
    FrameLoop loop;
    PrepareFrameLoop(*c, loop);
    for (int frame = 0; frame < 3; ++frame) RunFrame(*c, loop);
    ASSERT_EQ(c->ram[0x320], 0x55);
    // Slot n showed bank 2n + 1; bank 3 starts with its routine (LDA #$A3).
    const uint8_t firstBytes[] = {1, 0xA9, 5, 7, 9, 11, 13};
    for (int n = 0; n < 7; ++n) EXPECT_EQ(c->ram[0x300 + n], firstBytes[n]) << "slot " << n;
    EXPECT_EQ(c->ram[0x307], 14);    // the end of bank 14 at $8FFF
    EXPECT_EQ(c->ram[0x310], 0xA3);  // the routine ran from $9000
    EXPECT_EQ(c->ram[0x311], 1);     // bank 17 of 16 wraps to bank 1
}

TEST(NsfStyleBoard, PatternMemoryIsRamOrTheImagesRom) {
    auto ram = Load(NumberedImage(2, 0));
    WriteBus(*ram, 0x2006, 0x12);
    WriteBus(*ram, 0x2006, 0x34);
    WriteBus(*ram, 0x2007, 0x5A);
    ASSERT_EQ(ram->cart.chrRam.size(), 0x2000u);
    EXPECT_EQ(ram->cart.chrRam[0x1234], 0x5A);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(ram->ppu.pageTable[k], ram->cart.chrRam.data() + k * 1024);

    auto rom = Load(NumberedImage(2, 1));
    WriteBus(*rom, 0x5FF8, 1);  // PRG banking leaves the pattern pages alone
    for (int k = 0; k < 8; ++k) EXPECT_EQ(rom->ppu.pageTable[k], rom->cart.chr + k * 1024);
}

TEST(NsfStyleBoard, GameGeniePatchesFollowTheBanksAndLeaveTheImageAlone) {
    const std::vector<uint8_t> image = NumberedImage(4, 0);
    auto c = Load(image);
    CheatList list;
    AttachCheatList(*c, list);
    ASSERT_TRUE(AddCheatFromCommandLine(list, "AAAAAA,Zero at $8000"));
    CheatEntry* entry = list.entries.back().get();
    EXPECT_EQ(ReadBus(*c, 0x8000), 0);
    EXPECT_EQ(ReadBus(*c, 0x9000), 15);

    // The patch moves with a switch of the bank under it; other slots show their banks.
    WriteBus(*c, 0x5FF8, 6);
    WriteBus(*c, 0x5FF9, 6);
    EXPECT_EQ(ReadBus(*c, 0x8000), 0);
    EXPECT_EQ(ReadBus(*c, 0x9000), 6);
    EXPECT_TRUE(std::equal(image.begin() + 16, image.end(), c->cart.prg));

    SetCheatEnabled(list, entry, false);
    EXPECT_EQ(ReadBus(*c, 0x8000), 6);
    EXPECT_TRUE(std::equal(image.begin() + 16, image.end(), c->cart.prg));
    ClearCheatList(list);
    c->cheats = nullptr;
}

TEST(NsfStyleBoard, StatesBringBackTheBanks) {
    const std::vector<uint8_t> image = NumberedImage(4, 0);
    auto c = Load(image);
    WriteAll(*c, {{0x5FF8, 3}, {0x5FFB, 12}, {0x5FFF, 2}});
    c->cart.chrRam[0x321] = 0x77;

    std::vector<uint8_t> buffer(kStateBufferSize + 0x10000);
    StateStream save =
        MakeStateStream(StateDirection::kSave, buffer.data(), static_cast<uint32_t>(buffer.size()));
    const uint32_t size = SerializeState(*c, save, StateDirection::kSave);
    ASSERT_GT(size, 0u);

    auto other = Load(image);
    StateStream load = MakeStateStream(StateDirection::kLoad, buffer.data(), size);
    ASSERT_GT(SerializeState(*other, load, StateDirection::kLoad), 0u);
    ExpectPrg(*other, {3, 15, 15, 12, 15, 15, 15, 2});
    EXPECT_EQ(other->cart.chrRam[0x321], 0x77);
    EXPECT_EQ(other->board.registers, c->board.registers);
}

}  // namespace
}  // namespace quil
