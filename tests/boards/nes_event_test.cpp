// NES-EVENT (mapper 105): the MMC1 banking of its two PRG chips behind the unlock sequence, the
// game timer's IRQ after the time its DIP switches set, and states taken while it runs.
#include "boards/nes_event.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "boards/board_test_support.h"
#include "boards/mmc1.h"
#include "boards/register_fields.h"
#include "core/bus.h"
#include "core/state_serializer.h"

namespace quil {
namespace {

using namespace test;

// The five one-bit writes that load an MMC1 register.
std::vector<Write> Serial(uint16_t address, uint8_t value) {
    std::vector<Write> writes;
    for (int bit = 0; bit < 5; ++bit)
        writes.push_back({address, static_cast<uint8_t>((value >> bit) & 1)});
    return writes;
}

std::vector<Write> Join(std::initializer_list<std::vector<Write>> parts) {
    std::vector<Write> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Timer bit clear, then set: the board lets the PRG registers act from then on.
std::vector<Write> Unlock() {
    return Join({Serial(0xA000, 0x00), Serial(0xA000, 0x10)});
}

TEST(NesEvent, BanksBothChipsOnceUnlocked) {
    struct Case {
        const char* name;
        std::vector<Write> writes;
        Prg prg;
    } cases[] = {
        {"power-up: the first 32 KB", {}, P32(0)},
        {"locked: the lower chip's bank 2 is ignored", Join({Serial(0xA000, 0x04)}), P32(0)},
        {"locked: the bit set without being clear first",
         Join({Serial(0xA000, 0x14), Serial(0xA000, 0x04)}), P32(0)},
        {"lower chip, 32 KB bank 3", Join({Unlock(), Serial(0xA000, 0x16)}), P32(3)},
        {"upper chip, last bank fixed", Join({Unlock(), Serial(0xA000, 0x18), Serial(0xE000, 3)}),
         P16(11, 15)},
        {"upper chip, first bank fixed",
         Join({Unlock(), Serial(0x8000, 0x0B), Serial(0xA000, 0x18), Serial(0xE000, 6)}),
         P16(8, 14)},
        {"upper chip, 32 KB mode ignores bit 0",
         Join({Unlock(), Serial(0x8000, 0x03), Serial(0xA000, 0x18), Serial(0xE000, 5)}),
         P16(12, 13)},
        {"upper chip, the work RAM bit takes no part in the bank",
         Join({Unlock(), Serial(0xA000, 0x18), Serial(0xE000, 0x1F)}), P16(15, 15)},
        {"timer running keeps the unlocked banks", Join({Unlock(), Serial(0xA000, 0x0C)}),
         P16(8, 15)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = PowerUpBoard(105, 16, 0);
        WriteAll(*c, k.writes);
        ExpectBanks(*c, k.prg, ChrRam(0));
    }

    // A reset locks the board again; the mirroring follows the control register.
    auto c = PowerUpBoard(105, 16, 0);
    WriteAll(*c, Join({Unlock(), Serial(0xA000, 0x16), Serial(0x8000, 0x1E)}));
    EXPECT_EQ(c->ppu.state.mirroringMode, kMirrorVertical);
    PowerUp(*c, kReset);
    ExpectBanks(*c, P32(0), ChrRam(0));
}

// Seconds of NTSC play until the game's IRQ, by the scanlines the frame loop runs.
double SecondsToIrq(Console& c, uint32_t dip) {
    fields::SetU8(c, kEventDip, static_cast<uint8_t>(dip));
    c.cpu.P = 0x20;  // interrupts enabled
    constexpr double kCpuHz = 39375000.0 / 22;
    for (uint64_t line = 1; line < 200'000'000; ++line) {
        c.board.scanlineHook(c);
        if (c.cpu.P & 0x04) return line * (341.0 / 3) / kCpuHz;
    }
    return -1;
}

TEST(NesEvent, TimerInterruptsWhenTheTimeIsUp) {
    struct Case {
        uint32_t dip;
        double seconds;
    } cases[] = {{0, 299.966}, {1, 318.714}, {15, 581.185}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dip);
        auto c = PowerUpBoard(105, 16, 0);
        WriteAll(*c, Join({Unlock(), Serial(0xA000, 0x00)}));
        EXPECT_NEAR(SecondsToIrq(*c, k.dip), k.seconds, 0.002);
    }

    // Locked, or with the timer bit set, the counter never runs.
    for (bool unlocked : {false, true}) {
        auto c = PowerUpBoard(105, 16, 0);
        if (unlocked) WriteAll(*c, Unlock());
        c->cpu.P = 0x20;
        for (int line = 0; line < 5'000'000; ++line) c->board.scanlineHook(*c);
        EXPECT_EQ(c->cpu.P, 0x20) << unlocked;
    }

    // The line stays asserted until the game sets the timer bit; clearing it starts over.
    auto c = PowerUpBoard(105, 16, 0);
    WriteAll(*c, Join({Unlock(), Serial(0xA000, 0x00)}));
    ASSERT_GT(SecondsToIrq(*c, 0), 0);
    c->cpu.P = 0x20;
    c->board.scanlineHook(*c);
    EXPECT_EQ(c->cpu.P & 0x04, 0x04);
    WriteAll(*c, Serial(0xA000, 0x10));
    c->cpu.P = 0x20;
    c->board.scanlineHook(*c);
    EXPECT_EQ(c->cpu.P, 0x20);
    WriteAll(*c, Serial(0xA000, 0x00));
    EXPECT_NEAR(SecondsToIrq(*c, 0), 299.966, 0.002);
}

TEST(NesEvent, StatesKeepTheUnlockAndTheTimeLeft) {
    auto c = PowerUpBoard(105, 16, 0);
    WriteAll(*c, Join({Unlock(), Serial(0xA000, 0x18), Serial(0xE000, 2), Serial(0xA000, 0x08)}));
    c->cpu.P = 0x24;
    for (int line = 0; line < 1'000'000; ++line) c->board.scanlineHook(*c);

    std::vector<uint8_t> buffer(kStateBufferSize + 0x10000);
    StateStream save =
        MakeStateStream(StateDirection::kSave, buffer.data(), static_cast<uint32_t>(buffer.size()));
    const uint32_t size = SerializeState(*c, save, StateDirection::kSave);
    ASSERT_GT(size, 0u);
    auto other = PowerUpBoard(105, 16, 0);
    StateStream load = MakeStateStream(StateDirection::kLoad, buffer.data(), size);
    ASSERT_GT(SerializeState(*other, load, StateDirection::kLoad), 0u);
    ExpectBanks(*other, P16(10, 15), ChrRam(0));
    EXPECT_EQ(other->board.registers, c->board.registers);
    // The time left goes on from where it was: the IRQ comes after the rest of 5 minutes.
    const double rest = SecondsToIrq(*other, 0);
    EXPECT_NEAR(rest, 299.966 - 1'000'000 * (341.0 / 3) / (39375000.0 / 22), 0.002);
}

}  // namespace
}  // namespace quil
