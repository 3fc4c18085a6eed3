// The player's memory (window, bank switches by copy, RAM), its init and play calls, routines
// that never return, song selection and the VRC6 registers.
#include "nsf/nsf_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/bus.h"
#include "nsf/nsf_board.h"
#include "nsf/nsf_test_support.h"

namespace quil {
namespace {

using test::NsfBuilder;
using test::PatternByte;
using test::PatternData;

struct NsfFixture : ::testing::Test {
    std::unique_ptr<Console> c = std::make_unique<Console>();
    NsfPlayer p;
    std::unique_ptr<FrameLoop> loop = std::make_unique<FrameLoop>();

    void Load(const NsfBuilder& b) { ASSERT_TRUE(LoadNsfFromMemory(*c, p, b.Bytes())); }
    uint8_t Read(uint16_t address) { return ReadBus(*c, address); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) NsfPlayFrame(*c, p, *loop);
    }
};

// A bank-switched file of `banks` 4 KB banks of pattern data whose code (an RTS) is in a bank
// of its own at $F000.
NsfBuilder BankedFile(size_t dataBytes, std::array<uint8_t, 8> initial) {
    NsfBuilder b;
    b.banks = initial;
    b.data = PatternData(dataBytes);
    b.initAddress = b.playAddress = 0xF000;
    return b;
}

TEST_F(NsfFixture, PlainImageFillsTheWindowWithItsFirst32K) {
    NsfBuilder b;
    b.data = PatternData(40960);
    b.data[0] = 0x60;  // init and play: RTS at $8000
    Load(b);
    for (uint32_t a = 0x8001; a <= 0xFFFF; ++a) {
        ASSERT_EQ(Read(static_cast<uint16_t>(a)), PatternByte(a - 0x8000)) << std::hex << a;
    }
}

TEST_F(NsfFixture, PlainImageAtItsLoadAddressWithZerosBelow) {
    NsfBuilder b;
    b.loadAddress = b.initAddress = b.playAddress = 0xC000;
    b.data = {0x60, 0x11, 0x22};
    Load(b);
    EXPECT_EQ(Read(0x8000), 0);
    EXPECT_EQ(Read(0xBFFF), 0);
    EXPECT_EQ(Read(0xC001), 0x11);
    EXPECT_EQ(Read(0xC002), 0x22);
    EXPECT_EQ(Read(0xC003), 0);
}

TEST_F(NsfFixture, InitialBanksAreCopiedIntoTheirSlots) {
    // Eight banks of data; slot 7 holds the code, bank 200 lies beyond the image.
    auto b = BankedFile(8 * 0x1000, {7, 3, 3, 0, 200, 5, 1, 6});
    b.data[6 * 0x1000] = 0x60;
    Load(b);
    const int expected[8] = {7, 3, 3, 0, -1, 5, 1, 6};
    for (int slot = 0; slot < 8; ++slot) {
        SCOPED_TRACE(slot);
        for (uint32_t i = 0; i < 0x1000; i += 0x3FF) {
            const uint16_t a = static_cast<uint16_t>(0x8000 + slot * 0x1000 + i);
            const uint8_t want = expected[slot] < 0 ? 0 : b.data[expected[slot] * 0x1000 + i];
            EXPECT_EQ(Read(a), want);
        }
    }
}

TEST_F(NsfFixture, BankSwitchWritesCopyFromTheImage) {
    // 5.5 banks of data: bank 5 is half there, bank 6 and beyond are not.
    auto b = BankedFile(0x5800, {0, 1, 2, 3, 4, 5, 0, 0});
    b.data[0] = 0x60;
    b.initAddress = b.playAddress = 0xE000;  // slot 6 = bank 0
    Load(b);

    struct Case {
        uint16_t reg;
        uint8_t bank;
        const char* what;
    };
    const Case cases[] = {
        {0x5FFA, 2, "$02 to $5FFA copies image $2000-$2FFF to $A000-$AFFF"},
        {0x5FF8, 4, "the first slot"},
        {0x5FFF, 3, "the last slot"},
        {0x5FFB, 5, "half a bank: only what exists is copied"},
        {0x5FF9, 6, "a bank just past the end copies nothing"},
        {0x5FFC, 255, "the last bank number copies nothing"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const uint16_t slotBase = static_cast<uint16_t>(0x8000 + (k.reg - 0x5FF8) * 0x1000);
        std::vector<uint8_t> before;
        for (uint32_t i = 0; i < 0x1000; ++i) before.push_back(Read(slotBase + i));
        WriteBus(*c, k.reg, k.bank);
        for (uint32_t i = 0; i < 0x1000; ++i) {
            const uint32_t from = k.bank * 0x1000u + i;
            const uint8_t want = from < 0x5800 ? PatternByte(from) : before[i];
            ASSERT_EQ(Read(static_cast<uint16_t>(slotBase + i)), want) << std::hex << i;
        }
    }
}

TEST_F(NsfFixture, TheTuneSwitchesBanksItself) {
    // init: LDA #2; STA $5FFA; LDA $A000; STA $00; RTS (code in bank 0 at slot 7)
    auto b = BankedFile(4 * 0x1000, {1, 1, 1, 1, 1, 1, 1, 0});
    const std::vector<uint8_t> code = {0xA9, 0x02, 0x8D, 0xFA, 0x5F, 0xAD,
                                       0x00, 0xA0, 0x85, 0x00, 0x60};
    std::copy(code.begin(), code.end(), b.data.begin());
    b.initAddress = b.playAddress = 0xF000;
    Load(b);
    EXPECT_EQ(c->ram[0], PatternByte(0x2000));
}

// init: STA $00; STX $01; INC $02; INC $6000; RTS. play ($8010): INC $03; RTS.
NsfBuilder CountingFile(uint8_t songs, uint8_t start) {
    NsfBuilder b;
    b.totalSongs = songs;
    b.startingSong = start;
    b.initAddress = 0x8000;
    b.playAddress = 0x8010;
    b.Code(0x8000, {0x85, 0x00, 0x86, 0x01, 0xE6, 0x02, 0xEE, 0x00, 0x60, 0x60});
    b.Code(0x8010, {0xE6, 0x03, 0x60});
    return b;
}

TEST_F(NsfFixture, InitGetsTheSongAndPlayRunsOncePerFrame) {
    c->ram.fill(0x55);
    Load(CountingFile(4, 3));
    EXPECT_EQ(p.currentSong, 2u);
    EXPECT_EQ(c->ram[0], 2) << "A = the song, counted from 0";
    EXPECT_EQ(c->ram[1], 0) << "X = 0 for NTSC";
    EXPECT_EQ(c->ram[2], 1) << "console RAM is cleared before init";
    EXPECT_EQ(c->ram[4], 0);
    EXPECT_EQ(Read(0x6000), 1);
    EXPECT_EQ(c->apu.state.status, 15);
    EXPECT_FALSE(p.routineRunning);

    Frames(10);
    EXPECT_EQ(c->ram[3], 10);
    EXPECT_EQ(p.frameCount, 10u);
    EXPECT_EQ(c->cpu.PC, kNsfReturnAddress);
}

TEST_F(NsfFixture, SongSelectionByTheController) {
    struct Case {
        uint32_t from;
        uint8_t pad;
        bool changes;
        uint32_t to;
        const char* what;
    };
    const Case cases[] = {
        {4, kPadRight, true, 4, "Right on the last song stays there (05 of 05)"},
        {0, kPadLeft, true, 0, "Left on the first song stays there"},
        {1, kPadRight, true, 2, "Right: next song"},
        {2, kPadLeft, true, 1, "Left: previous song"},
        {2, kPadLeft | kPadRight, true, 3, "Right wins over Left"},
        {2, 0x3F, false, 2, "A, B, Select, Start, Up and Down do nothing"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Load(CountingFile(5, 1));
        p.currentSong = k.from;
        StartSong(*c, p);
        Frames(7);
        WriteBus(*c, 0x6001, 0xAA);

        EXPECT_EQ(NsfSelectSong(*c, p, k.pad), k.changes);
        EXPECT_EQ(p.currentSong, k.to);
        if (k.changes) {
            // The song starts over: init ran with the new number, the time restarts.
            EXPECT_EQ(c->ram[0], k.to);
            EXPECT_EQ(c->ram[3], 0) << "console RAM cleared";
            EXPECT_EQ(p.frameCount, 0u);
        } else {
            EXPECT_EQ(c->ram[3], 7);
            EXPECT_EQ(p.frameCount, 7u);
        }
        EXPECT_EQ(Read(0x6001), 0xAA) << "the RAM at $6000 survives a song change";
    }
}

TEST_F(NsfFixture, RoutinesThatNeverReturnDoNotHangThePlayer) {
    // init: INC $00; JMP $8002 (never returns). play: INC $01; RTS.
    NsfBuilder b;
    b.initAddress = 0x8000;
    b.playAddress = 0x8010;
    b.Code(0x8000, {0xE6, 0x00, 0x4C, 0x02, 0x80});
    b.Code(0x8010, {0xE6, 0x01, 0x60});
    Load(b);
    EXPECT_TRUE(p.routineRunning);
    EXPECT_EQ(c->ram[0], 1);
    Frames(5);
    EXPECT_TRUE(p.routineRunning) << "the init routine goes on running";
    EXPECT_EQ(c->ram[1], 0) << "play waits until init has returned";
    EXPECT_EQ(p.frameCount, 5u);

    // play: INC $01; JMP $8012 (never returns): called once, then left running.
    NsfBuilder stuck;
    stuck.initAddress = 0x8000;
    stuck.playAddress = 0x8010;
    stuck.Code(0x8000, {0x60});
    stuck.Code(0x8010, {0xE6, 0x01, 0x4C, 0x12, 0x80});
    Load(stuck);
    Frames(5);
    EXPECT_EQ(c->ram[1], 1);
    EXPECT_TRUE(p.routineRunning);

    // Changing the song starts afresh.
    StartSong(*c, p);
    EXPECT_FALSE(p.routineRunning);
    Frames(1);
    EXPECT_EQ(c->ram[1], 1);
}

TEST_F(NsfFixture, APlayRoutineLongerThanAFrameFinishesInTheNext) {
    // play: LDY #35; loop: DEX; BNE loop; DEY; BNE loop; INC $01; RTS
    // (35 x 256 x 5 cycles: about one and a half frames)
    NsfBuilder b;
    b.initAddress = 0x8000;
    b.playAddress = 0x8010;
    b.Code(0x8000, {0x60});
    b.Code(0x8010, {0xA0, 35, 0xCA, 0xD0, 0xFD, 0x88, 0xD0, 0xFA, 0xE6, 0x01, 0x60});
    Load(b);
    Frames(30);
    // Every call ends within its second frame and the next starts on the frame after.
    EXPECT_EQ(c->ram[1], 15);
}

TEST_F(NsfFixture, Vrc6RegistersOnlyForFilesThatUseIt) {
    struct Case {
        uint16_t address;
        int channel;  // 0 and 1 the pulses, 2 the sawtooth, -1 none
        int byte;
    };
    const Case cases[] = {
        {0x9000, 0, 0},  {0x9001, 0, 1},  {0x9002, 0, 2},  {0xA000, 1, 0},  {0xA002, 1, 2},
        {0xB000, 2, 0},  {0xB001, 2, 1},  {0xB002, 2, 2},  {0x9003, -1, 0}, {0xB003, -1, 0},
        {0x8000, -1, 0}, {0xC000, -1, 0}, {0xF002, -1, 0},
    };
    for (uint8_t expansion : {0, 1}) {
        NsfBuilder b;
        b.expansion = expansion;
        Load(b);
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << k.address << " exp " << +expansion);
            c->apu.vrc6 = Vrc6Channels{};
            WriteBus(*c, k.address, 0xA5);
            const uint32_t regs[3] = {c->apu.vrc6.pulse[0].registers,
                                      c->apu.vrc6.pulse[1].registers, c->apu.vrc6.saw.registers};
            for (int ch = 0; ch < 3; ++ch) {
                const bool hit = expansion && ch == k.channel;
                EXPECT_EQ(regs[ch], hit ? 0xA5u << (8 * k.byte) : 0u) << "channel " << ch;
            }
            EXPECT_EQ(Read(0x8000), 0x60) << "the window is ROM";
        }
    }
}

TEST_F(NsfFixture, UnloadLeavesNothingBehind) {
    Load(CountingFile(2, 1));
    UnloadNsf(*c, p);
    EXPECT_FALSE(p.loaded);
    EXPECT_TRUE(c->cart.image.empty());
    EXPECT_EQ(c->cart.nsfMode, 0u);
    EXPECT_EQ(Read(0x8000), 0);
    WriteBus(*c, 0x5FF8, 1);  // a stale bank switch handler finds no image
    Frames(2);                // and a frame of an unloaded player does nothing
    EXPECT_EQ(c->ram[3], 0);
}

TEST_F(NsfFixture, HostileFilesStayInsideTheirBuffers) {
    // Pseudo-random headers and data: bank numbers, load addresses and code at random, run for
    // a few frames with every bank register written; the sanitizers catch any stray access.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    for (int round = 0; round < 12; ++round) {
        NsfBuilder b;
        b.totalSongs = static_cast<uint8_t>(next() % 4 + 1);
        b.loadAddress = static_cast<uint16_t>(0x8000 | (next() << 8) | next());
        b.initAddress = static_cast<uint16_t>((next() << 8) | next());
        b.playAddress = static_cast<uint16_t>((next() << 8) | next());
        for (auto& bank : b.banks) bank = (round & 1) ? next() : 0;
        b.expansion = next();
        b.data.resize(next() * 37 + 1);
        for (auto& d : b.data) d = next();
        if (!LoadNsfFromMemory(*c, p, b.Bytes())) continue;
        Frames(3);
        for (uint16_t r = 0x5FF8; r <= 0x5FFF; ++r) WriteBus(*c, r, next());
        Frames(1);
        NsfSelectSong(*c, p, kPadRight);
        UnloadNsf(*c, p);
    }
}

}  // namespace
}  // namespace quil
