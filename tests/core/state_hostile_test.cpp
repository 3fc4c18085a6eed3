// State files from elsewhere: numbers that would point outside the cartridge refuse the whole
// file and change nothing; short files load the fields that fit; random and damaged files never
// reach outside a buffer, and the console runs on after whatever they loaded.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/bus.h"
#include "core/frame_loop.h"
#include "core/state_serializer.h"
#include "ppu/ppu.h"
#include "support/state_rig.h"

namespace quil::test {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr ImageSpec kChrRom{66, 4, 4};  // GNROM: 64 KB PRG, 32 KB CHR ROM
constexpr ImageSpec kChrRam{2, 8, 0};   // UNROM: 128 KB PRG, CHR RAM

// Offsets in a state of a cartridge with save RAM and CHR ROM.
constexpr size_t kCpu = 4;
constexpr size_t kWindowNumbers = kCpu + 16;
constexpr size_t kCycles = kCpu + 12;
constexpr size_t kPicture = kCpu + kCpuSectionWithSaveRam;
constexpr size_t kPageNumbers = kPicture + 24;

void PutU32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

template <typename T>
void Random(T& field, std::mt19937& rng) {
    field = static_cast<T>(rng());
}

// Gives the saved fields random values a running console could hold.
void Scramble(Console& c, std::mt19937& rng) {
    WriteBus(c, 0x8000, static_cast<uint8_t>(rng()));  // some other PRG (and CHR) bank
    Random(c.cpu.A, rng), Random(c.cpu.X, rng), Random(c.cpu.Y, rng), Random(c.cpu.S, rng);
    Random(c.cpu.P, rng);
    c.cpu.PC = rng() & 0xFFFF;
    c.cpu.cycles = static_cast<int32_t>(rng() % (200 << 16));
    for (uint8_t& b : c.ram) Random(b, rng);
    for (uint8_t& b : c.cart.saveRam) Random(b, rng);
    for (uint8_t& b : c.cart.chrRam) Random(b, rng);
    PpuState& p = c.ppu.state;
    Random(p.control, rng), Random(p.mask, rng), Random(p.status, rng);
    Random(p.oamAddress, rng), Random(p.readBuffer, rng), Random(p.lastScrollY, rng);
    p.fineX = rng() & 7;
    p.writeToggle = rng() & 1;
    p.renderAddress = rng() & 0x7FFF, p.latchAddress = rng() & 0x7FFF;
    p.dataAddress = static_cast<uint16_t>(rng() & 0x3FFF);
    p.scanline = rng() % 262;
    for (uint8_t& b : p.oam) Random(b, rng);
    for (uint8_t& b : p.nametableRam) Random(b, rng);
    for (uint8_t& b : p.paletteRam) b = rng() & 63;
    SetMirroring(c, static_cast<int>(rng() & 3));
    ApuState& a = c.apu.state;
    Random(a.status, rng);
    for (PulseChannel& q : a.pulse) {
        Random(q.registers, rng), Random(q.length, rng), Random(q.period, rng);
        q.phase = rng() & 0x1FFFFF;
        Random(q.volume, rng), Random(q.envelopeDivider, rng), Random(q.envelopeStart, rng);
        Random(q.sweepDivider, rng);
    }
    Random(a.triangle.registers, rng), Random(a.triangle.linear, rng);
    a.triangle.phase = rng() & 0x1FFFFF;
    Random(a.noise.registers, rng), Random(a.noise.volume, rng);
    a.noise.countdown = static_cast<float>(rng() % 1000) / 10.0f;
    for (uint8_t& r : a.dmc.registers) Random(r, rng);
    Random(a.dmc.address, rng), Random(a.dmc.remaining, rng);
    a.dmc.fraction = 0.5f;
    Random(c.ports.strobe, rng), Random(c.ports.padState[0], rng);
    Random(c.ports.shiftMask[1], rng);
    for (uint8_t& b : c.board.registers) Random(b, rng);
}

// Every window and page lies inside the buffer it belongs to.
void ExpectMappingsInside(const Console& c) {
    auto inside = [](const uint8_t* p, const uint8_t* base, size_t baseSize, size_t size) {
        const auto a = reinterpret_cast<uintptr_t>(p);
        const auto b = reinterpret_cast<uintptr_t>(base);
        return base && a >= b && a - b + size <= baseSize;
    };
    const CartridgeImage& k = c.cart;
    for (int w = 4; w < 8; ++w) {
        EXPECT_TRUE(inside(c.bankTable[w], k.prg, k.prgSize, 0x2000)) << "window " << w;
    }
    EXPECT_EQ(c.bankTable[3], k.saveRam.data());
    for (int page = 0; page < 8; ++page) {
        const uint8_t* raw = c.ppu.pageTable[page];
        const uint8_t* pixels = c.ppu.patternPixels[page];
        const bool rom = inside(raw, k.chr, k.chrSize, 0x400) &&
                         inside(pixels, k.chrCache.data(), k.chrCache.size(), 0x1000);
        const bool ram = inside(raw, k.chrRam.data(), k.chrRam.size(), 0x400) &&
                         inside(pixels, k.chrRamPixels.data(), k.chrRamPixels.size(), 0x1000);
        EXPECT_TRUE(rom || ram) << "pattern page " << page;
    }
    for (int page = 8; page < 16; ++page) {
        const auto& nt = c.ppu.state.nametableRam;
        EXPECT_TRUE(inside(c.ppu.pageTable[page], nt.data(), nt.size(), 0x400)) << page;
    }
}

void RunFrames(Console& c, int frames) {
    FrameLoop loop;
    PrepareFrameLoop(c, loop);
    loop.sound = true;
    for (int f = 0; f < frames; ++f) RunFrame(c, loop);
}

struct Refusal {
    const char* name;
    ImageSpec image;
    size_t at;
    uint32_t value;
};
void PrintTo(const Refusal& value, std::ostream* out) {
    *out << value.name;
}

class StateRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(StateRefused, AndNothingChanges) {
    const Refusal& r = GetParam();
    std::mt19937 rng(7);
    auto source = PoweredConsole(r.image);
    ASSERT_TRUE(source);
    Scramble(*source, rng);
    Bytes file = SaveStateToMemory(*source);
    PutU32(file, r.at, r.value);

    auto target = PoweredConsole(r.image);
    Scramble(*target, rng);
    const Bytes before = SaveStateToMemory(*target);
    const auto pages = target->ppu.pageTable;
    const auto pixels = target->ppu.patternPixels;
    const auto windows = target->bankTable;
    EXPECT_FALSE(LoadStateFromMemory(*target, file.data(), file.size()));
    EXPECT_EQ(SaveStateToMemory(*target), before);
    EXPECT_EQ(target->ppu.pageTable, pages);
    EXPECT_EQ(target->ppu.patternPixels, pixels);
    EXPECT_EQ(target->bankTable, windows);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, StateRefused,
    ::testing::Values(
        Refusal{"WindowPastPrg", kChrRom, kWindowNumbers + 8, 8},  // 64 KB = banks 0-7
        Refusal{"WindowFarOut", kChrRom, kWindowNumbers + 12, 0x80000},
        Refusal{"WindowNotInRom", kChrRom, kWindowNumbers, 0xFFFFFFFF},
        Refusal{"WindowOfChrRamCart", kChrRam, kWindowNumbers + 4, 16},  // 128 KB = 0-15
        Refusal{"PagePastChr", kChrRom, kPageNumbers + 28, 32},          // 32 KB = 0-31
        Refusal{"PageOverflowingTimes1k", kChrRom, kPageNumbers, 0x400000},
        Refusal{"PageNotInRom", kChrRom, kPageNumbers + 4, 0xFFFFFFFF},
        Refusal{"CycleCounterHigh", kChrRom, kCycles, 0x7FFFFFF0},
        Refusal{"CycleCounterLow", kChrRom, kCycles, 0x80000000},
        Refusal{"Magic", kChrRom, 0, 0x60545352}),  // "RST"
    [](const auto& info) { return std::string(info.param.name); });

TEST(StateHostile, PageNumbersOfChrRamAreNotUsed) {
    std::mt19937 rng(3);
    auto c = PoweredConsole(kChrRam);
    ASSERT_TRUE(c);
    Scramble(*c, rng);
    Bytes file = SaveStateToMemory(*c);
    const size_t pages = kPicture + 24;
    for (int k = 0; k < 8; ++k) PutU32(file, pages + 4 * k, 0xFFFFFFFF - k);
    ASSERT_TRUE(LoadStateFromMemory(*c, file.data(), file.size()));
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(c->ppu.pageTable[k], c->cart.chrRam.data() + 0x400 * k);
        EXPECT_EQ(c->ppu.patternPixels[k], c->cart.chrRamPixels.data() + 0x1000 * k);
    }
}

TEST(StateHostile, BoardThatRebuildsItsWindowsAcceptsAWindowOutsidePrg) {
    auto c = PoweredConsole(kChrRom);
    ASSERT_TRUE(c);
    c->cart.boardRamKind = 3;
    c->cart.boardRam.assign(0x8000, 0);
    c->board.stateFixup = [](Console& console) {
        console.bankTable[4] = console.cart.boardRam.data();  // RAM at $8000
    };
    c->bankTable[4] = c->cart.boardRam.data();
    const Bytes file = SaveStateToMemory(*c);
    EXPECT_EQ(file[kWindowNumbers], 0xFF) << "a window showing RAM has no bank number";
    ASSERT_TRUE(LoadStateFromMemory(*c, file.data(), file.size()));
    EXPECT_EQ(c->bankTable[4], c->cart.boardRam.data());
}

// The transfers of a state of a CHR ROM cartridge with save RAM, in file order.
std::vector<uint32_t> FieldSizes() {
    std::vector<uint32_t> f = {4};                   // header
    f.insert(f.end(), {4, 1, 1, 1, 1, 1, 1, 2, 4});  // CPU registers
    f.insert(f.end(), {4, 4, 4, 4, 2048, 8192});     // windows, RAM, save RAM
    f.insert(f.end(), {4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 4});
    f.insert(f.end(), 8, 4);                         // pattern pages
    f.insert(f.end(), {256, 4096, 32, 4, 4, 1, 3});  // ... spare word, sound head
    f.insert(f.end(), 8 + 8 + 6 + 6, 4);             // pulses, triangle, noise
    f.insert(f.end(), 4, 1);                         // DMC registers
    f.insert(f.end(), 9, 4);                         // the rest of the DMC
    f.insert(f.end(), {4, 1, 1, 1, 1, 1, 128, 3});   // tail
    return f;
}

TEST(StateHostile, ShortFileLoadsTheFieldsThatFit) {
    std::mt19937 rng(11);
    auto source = PoweredConsole(kChrRom);
    ASSERT_TRUE(source);
    Scramble(*source, rng);
    const Bytes file = SaveStateToMemory(*source);
    auto target = PoweredConsole(kChrRom);
    Scramble(*target, rng);
    const Bytes base = SaveStateToMemory(*target);
    ASSERT_EQ(file.size(), 15020u);

    auto c = PoweredConsole(kChrRom);
    std::vector<size_t> ends = {0};
    for (uint32_t size : FieldSizes()) ends.push_back(ends.back() + size);
    ASSERT_EQ(ends.back(), file.size());

    for (size_t i = 1; i < ends.size(); ++i) {
        // A cut at a field's end, and cuts inside the next field.
        for (size_t cut :
             {ends[i], ends[i] + 1, (ends[i] + ends[std::min(i + 1, ends.size() - 1)]) / 2}) {
            if (cut >= file.size() || (i + 1 < ends.size() && cut >= ends[i + 1])) continue;
            ASSERT_TRUE(LoadStateFromMemory(*c, base.data(), base.size()));
            ASSERT_TRUE(LoadStateFromMemory(*c, file.data(), cut)) << "cut " << cut;
            Bytes expected(file.begin(), file.begin() + static_cast<long>(ends[i]));
            expected.insert(expected.end(), base.begin() + static_cast<long>(ends[i]), base.end());
            ASSERT_EQ(SaveStateToMemory(*c), expected) << "cut at " << cut;
        }
    }
}

TEST(StateHostile, RandomBytesAfterAValidHeader) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 150; ++round) {
        auto c = PoweredConsole(round % 2 ? kChrRam : kChrRom);
        ASSERT_TRUE(c);
        Bytes file(4 + rng() % 30000);
        for (uint8_t& b : file) b = static_cast<uint8_t>(rng());
        std::memcpy(file.data(), "QST\x60", 4);
        if (LoadStateFromMemory(*c, file.data(), file.size())) {
            ExpectMappingsInside(*c);
            RunFrames(*c, 1);
        }
    }
}

TEST(StateHostile, DamagedStatesLoadSafelyOrNotAtAll) {
    std::mt19937 rng(99);
    int loaded = 0;
    for (int round = 0; round < 120; ++round) {
        const ImageSpec image = round % 2 ? kChrRam : kChrRom;
        auto c = PoweredConsole(image);
        ASSERT_TRUE(c);
        Scramble(*c, rng);
        Bytes file = SaveStateToMemory(*c);
        const int flips = 1 + static_cast<int>(rng() % 24);
        for (int i = 0; i < flips; ++i)
            file[4 + rng() % (file.size() - 4)] = static_cast<uint8_t>(rng());
        if (round % 5 == 0) PutU32(file, 4 + (rng() % 4) * 4, rng());  // damage a length
        if (round % 7 == 0) file.resize(rng() % file.size());
        auto d = PoweredConsole(image);
        if (LoadStateFromMemory(*d, file.data(), file.size())) {
            ++loaded;
            ExpectMappingsInside(*d);
            RunFrames(*d, 1);
        }
    }
    EXPECT_GT(loaded, 40) << "most damage lies in fields that are loaded as they are";
}

}  // namespace
}  // namespace quil::test
