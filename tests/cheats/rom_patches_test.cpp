#include "cheats/rom_patches.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cheats/cheat_list.h"
#include "core/bus.h"
#include "core/power_up.h"

namespace quil {
namespace {

constexpr uint32_t kBank = 0x2000;

// A console with an 8-bank PRG image whose byte at offset o of bank b is (b << 5) ^ (o & 0x1F),
// banks 0-3 mapped at $8000-$FFFF, and a cheat list attached.
class CheatConsole {
public:
    explicit CheatConsole(uint32_t banks = 8) : c(std::make_unique<Console>()) {
        Cartridge().image.assign(16 + banks * kBank, 0);
        Cartridge().prg = Cartridge().image.data() + 16;
        Cartridge().prgSize = banks * kBank;
        Cartridge().prgBanks = banks / 2;
        for (uint32_t b = 0; b < banks; ++b) {
            for (uint32_t o = 0; o < kBank; ++o)
                Prg(b)[o] = static_cast<uint8_t>((b << 5) ^ (o & 0x1F));
        }
        original = Cartridge().image;
        InstallBusHandlers(*c, true);
        for (int w = 4; w < 8; ++w) Map(w, static_cast<uint32_t>(w - 4));
        AttachCheatList(*c, list);
    }
    CartridgeImage& Cartridge() { return c->cart; }
    uint8_t* Prg(uint32_t bank) { return c->cart.prg + bank * kBank; }
    void Map(int window, uint32_t bank) { c->bankTable[window] = Prg(bank); }
    // What the CPU reads at address now.
    uint8_t Read(uint16_t address) { return PeekWindow(*c, address); }
    bool ImageUntouched() const { return c->cart.image == original; }
    CheatEntry* Add(const char* codeLine, bool enabled = true) {
        std::optional<CheatEntry> e = ParseCheat(codeLine, "", "");
        EXPECT_TRUE(e.has_value()) << codeLine;
        e->enabled = enabled;
        return AppendCheat(list, std::move(*e));
    }

    std::unique_ptr<Console> c;
    CheatList list;
    std::vector<uint8_t> original;
};

TEST(RamCheats, StoreThroughTheWindowsThatHoldMemoryOnly) {
    CheatConsole t;
    t.c->ram.fill(0x11);
    t.Add("0300-A1;0B01-A2;1FFF-A3;2002-A4;4016-A5;5FFF-A6;6000-A7;7FFF-A8;8000-A9;FFFF-AA,All");
    ApplyRamCheats(*t.c);
    EXPECT_EQ(t.c->ram[0x300], 0xA1);
    EXPECT_EQ(t.c->ram[0x301], 0xA2);  // $0B01 is a mirror of $0301
    EXPECT_EQ(t.c->ram[0x7FF], 0xA3);
    EXPECT_EQ(t.c->cart.saveRam[0x0000], 0xA7);
    EXPECT_EQ(t.c->cart.saveRam[0x1FFF], 0xA8);
    // The windows without memory read 0 still, and the PRG image is left as loaded.
    for (uint8_t b : t.c->emptyWindow) ASSERT_EQ(b, 0);
    EXPECT_TRUE(t.ImageUntouched());
    int changed = 0;
    for (uint8_t b : t.c->ram) changed += b != 0x11;
    EXPECT_EQ(changed, 3);

    // Codes for one byte, through a mirror or not: the last in list order wins.
    t.Add("0300-01;0B00-02,Mirror");
    t.Add("0B01-03;0301-04,Direct");
    ApplyRamCheats(*t.c);
    EXPECT_EQ(t.c->ram[0x300], 0x02);
    EXPECT_EQ(t.c->ram[0x301], 0x04);
}

TEST(RamCheats, HoldTheirValueUntilSwitchedOff) {
    CheatConsole t;
    CheatEntry* lives = t.Add("0075-09,Lives");
    t.Add("0076-05,Off", false);
    t.Add("SXIOPO,Game Genie");  // never written as a RAM code
    AppendCheat(t.list, NewFoundCheat(0x0077, 0x42, "Found"));
    for (int frame = 0; frame < 3; ++frame) {
        WriteBus(*t.c, 0x0075, 0x01);  // the game spends a life
        WriteBus(*t.c, 0x0076, 0x01);
        ApplyRamCheats(*t.c);
        EXPECT_EQ(t.c->ram[0x75], 0x09);
        EXPECT_EQ(t.c->ram[0x76], 0x01);
        EXPECT_EQ(t.c->ram[0x77], 0x42);
    }
    SetCheatEnabled(t.list, lives, false);
    WriteBus(*t.c, 0x0075, 0x01);
    ApplyRamCheats(*t.c);
    EXPECT_EQ(t.c->ram[0x75], 0x01);

    // A value-list cheat writes its chosen value.
    std::optional<CheatEntry> level = ParseCheat("0080-??,Level", "", "01,One,07,Seven");
    level->enabled = 1;
    CheatEntry* e = AppendCheat(t.list, std::move(*level));
    SetCheatValue(t.list, e, 7);
    ApplyRamCheats(*t.c);
    EXPECT_EQ(t.c->ram[0x80], 7);
}

TEST(RamCheats, NothingHappensWithoutAList) {
    auto c = std::make_unique<Console>();
    InstallBusHandlers(*c, true);
    ApplyRamCheats(*c);
    ApplyRomPatches(*c);
    RemoveRomPatches(*c);
    SUCCEED();
}

TEST(RomPatches, FollowTheBankAcrossSwitches) {
    CheatConsole t;
    // AAAAAA patches $8000 to $00; GOSSIP patches $D1DD to $14.
    t.c->bankTable[4][0] = 0x55;  // a byte that differs from the patch value
    t.original = t.c->cart.image;
    t.Add("AAAAAA-GOSSIP,Two");  // takes effect at once
    EXPECT_EQ(t.Read(0x8000), 0x00);
    EXPECT_EQ(t.Read(0xD1DD), 0x14);

    // Switch $8000 to bank 5: bank 0 gets its byte back and bank 5 is patched.
    SwitchPrg(*t.c, [&] { t.Map(4, 5); });
    EXPECT_EQ(t.Prg(0)[0], 0x55);
    EXPECT_EQ(t.Read(0x8000), 0x00);
    EXPECT_EQ(t.Read(0xD1DD), 0x14);
    // And back.
    SwitchPrg(*t.c, [&] { t.Map(4, 0); });
    EXPECT_EQ(t.Read(0x8000), 0x00);
    EXPECT_EQ(t.Prg(5)[0], static_cast<uint8_t>(5 << 5));

    RemoveRomPatches(*t.c);
    EXPECT_TRUE(t.ImageUntouched());
    EXPECT_EQ(t.Read(0x8000), 0x55);
}

TEST(RomPatches, EightLetterCodesApplyOnlyOverTheirCompareByte) {
    CheatConsole t;
    // APZLGITY: $B524 = $10 where $76 is found.
    t.Prg(6)[0x1524] = 0x76;
    t.original = t.c->cart.image;
    CheatEntry* e = t.Add("APZLGITY,Compare");
    ApplyRomPatches(*t.c);
    EXPECT_NE(t.Read(0xB524), 0x10);
    EXPECT_EQ(e->patches[0].applied, 0);
    SwitchPrg(*t.c, [&] { t.Map(5, 6); });
    EXPECT_EQ(t.Read(0xB524), 0x10);
    EXPECT_EQ(e->patches[0].applied, 1);
    SwitchPrg(*t.c, [&] { t.Map(5, 1); });
    EXPECT_TRUE(t.ImageUntouched());
    EXPECT_EQ(t.Read(0xB524), t.Prg(1)[0x1524]);
}

TEST(RomPatches, AreNeverAppliedOverThemselves) {
    CheatConsole t;
    t.c->bankTable[4][0] = 0x55;
    t.original = t.c->cart.image;
    t.Add("AAAAAA,Six");
    // A reset applies the patches again without removing them first.
    ApplyRomPatches(*t.c);
    ApplyRomPatches(*t.c);
    ApplyRomPatches(*t.c);
    EXPECT_EQ(t.Read(0x8000), 0x00);
    RemoveRomPatches(*t.c);
    EXPECT_TRUE(t.ImageUntouched());
}

TEST(RomPatches, PowerUpAndResetApplyThemOnce) {
    CheatConsole t;
    t.c->board.powerUp = [](Console& c) {
        for (int w = 4; w < 8; ++w) c.bankTable[w] = c.cart.prg + (w - 4) * kBank;
    };
    t.Add("GOSSIP,Gossip");
    PowerUp(*t.c, kPowerUp);
    EXPECT_EQ(t.Read(0xD1DD), 0x14);
    PowerUp(*t.c, kReset);
    PowerUp(*t.c, kReset);
    EXPECT_EQ(t.Read(0xD1DD), 0x14);
    RemoveRomPatches(*t.c);
    EXPECT_TRUE(t.ImageUntouched());
}

TEST(RomPatches, SwitchingOffOrRemovingACheatRestoresItsBytes) {
    CheatConsole t;
    CheatEntry* gossip = t.Add("GOSSIP,Gossip");
    ApplyRomPatches(*t.c);
    ASSERT_EQ(t.Read(0xD1DD), 0x14);

    SetCheatEnabled(t.list, gossip, false);
    EXPECT_TRUE(t.ImageUntouched());
    SetCheatEnabled(t.list, gossip, true);
    EXPECT_EQ(t.Read(0xD1DD), 0x14);

    // A flag cleared directly is honoured at the next bank switch, even one to the same bank.
    gossip->enabled = 0;
    SwitchPrg(*t.c, [&] { t.Map(6, 2); });
    EXPECT_TRUE(t.ImageUntouched());
    SetCheatEnabled(t.list, gossip, true);

    // Editing a cheat puts the new codes in place of the old ones.
    ReplaceCheat(t.list, gossip, *ParseCheat("AAAAAA,Now this", "", ""));
    gossip->enabled = 1;
    ApplyRomPatches(*t.c);
    EXPECT_EQ(t.Read(0xD1DD), t.original[16 + 2 * kBank + 0x11DD]);
    EXPECT_EQ(t.Read(0x8000), 0x00);

    EXPECT_TRUE(RemoveCheat(t.list, gossip));
    EXPECT_TRUE(t.ImageUntouched());
    EXPECT_FALSE(RemoveCheat(t.list, gossip));
}

TEST(RomPatches, PatchesSharingAByteComeOffInReverse) {
    CheatConsole t;
    // Bank 0 at both $8000 and $C000: $8000 and $C000 are one byte of the image.
    t.Map(6, 0);
    t.c->bankTable[4][0] = 0x55;
    t.original = t.c->cart.image;
    t.Add("AAAAAA,First");  // $8000 = $00
    // A patch of $C000 = $33, built by hand.
    CheatEntry second;
    second.kind = kCheatGameGenie;
    second.enabled = 1;
    GameGeniePatch patch;
    patch.address = 0xC000;
    patch.value = 0x33;
    second.patches.push_back(patch);
    AppendCheat(t.list, second);
    t.Add("AAAAAA,Same address again");
    ApplyRomPatches(*t.c);
    EXPECT_EQ(t.Read(0x8000), 0x00);
    SwitchPrg(*t.c, [&] { t.Map(6, 3); });
    SwitchPrg(*t.c, [&] { t.Map(6, 0); });
    RemoveRomPatches(*t.c);
    EXPECT_TRUE(t.ImageUntouched());
}

TEST(RomPatches, LeaveBytesThatChangedSinceAlone) {
    CheatConsole t;
    t.Add("GOSSIP,Gossip");
    ASSERT_EQ(t.Read(0xD1DD), 0x14);
    // PRG RAM written by the game, or an image loaded anew over the same memory.
    t.Prg(2)[0x11DD] = 0x99;
    RemoveRomPatches(*t.c);
    EXPECT_EQ(t.Read(0xD1DD), 0x99);
    EXPECT_EQ(t.list.entries[0]->patches[0].applied, 0);
}

TEST(RomPatches, NeverWriteTheEmptyWindow) {
    CheatConsole t;
    t.c->bankTable[4] = t.c->emptyWindow.data();
    CheatEntry* e = t.Add("NNNNNN-AAAAAA,Unmapped $8000");
    ApplyRomPatches(*t.c);
    for (uint8_t b : t.c->emptyWindow) ASSERT_EQ(b, 0);
    EXPECT_EQ(e->patches[1].applied, 0);
    EXPECT_EQ(t.Read(0xFFFF), 0xFF);
}

}  // namespace
}  // namespace quil
