// Measures how fast the CPU core runs: emulated CPU cycles per second of host time, and the
// multiple of the console's own speed (1.789773 MHz).
//
//   quil-bench [RAW_IMAGE START_PC]
//
// Without arguments it runs a built-in loop of typical game code (indexed loads and stores,
// indirect loads, arithmetic, a subroutine call, read-modify-write on RAM) in scanline slices
// as the emulation loop does. With a raw 64 KB image (e.g. a CPU test suite) and a start
// address in hex it runs that image until its program counter stops moving.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "core/bus.h"
#include "core/console.h"
#include "core/flat_memory.h"
#include "cpu/cpu.h"

namespace {

using Clock = std::chrono::steady_clock;
using quil::Console;

constexpr double kConsoleHz = 1789773.0;
// One NTSC scanline, 113.6667 CPU cycles, in 16.16 fixed point.
constexpr int32_t kScanline = static_cast<int32_t>(113.6667 * quil::kCycle);

constexpr uint8_t kGameLoop[] = {
    0xA2, 0x00,        // $8000 LDX #$00
    0xBD, 0x00, 0x03,  // $8002 LDA $0300,X
    0x18,              // $8005 CLC
    0x65, 0x10,        // $8006 ADC $10
    0x85, 0x10,        // $8008 STA $10
    0xB1, 0x20,        // $800A LDA ($20),Y
    0x49, 0x5A,        // $800C EOR #$5A
    0x9D, 0x00, 0x04,  // $800E STA $0400,X
    0x20, 0x20, 0x80,  // $8011 JSR $8020
    0xE8,              // $8014 INX
    0xD0, 0xEB,        // $8015 BNE $8002
    0xEE, 0x00, 0x05,  // $8017 INC $0500
    0x4C, 0x00, 0x80,  // $801A JMP $8000
    0xEA, 0xEA, 0xEA,  // $801D
    0xC8,              // $8020 INY
    0xC6, 0x30,        // $8021 DEC $30
    0x60,              // $8023 RTS
};

// Wall-clock time and this process's CPU time: on a busy machine the second is the steadier.
struct Timer {
    Clock::time_point wall = Clock::now();
    std::clock_t cpu = std::clock();
};

void Report(const char* name, double cycles, const Timer& t) {
    const double wall = std::chrono::duration<double>(Clock::now() - t.wall).count();
    const double cpu = static_cast<double>(std::clock() - t.cpu) / CLOCKS_PER_SEC;
    std::printf(
        "%-10s %11.0f cycles: wall %6.3f s, %6.1f M cycles/s, %4.0fx the console; "
        "cpu %6.3f s, %6.1f M cycles/s, %4.0fx\n",
        name, cycles, wall, cycles / wall / 1e6, cycles / wall / kConsoleHz, cpu,
        cycles / cpu / 1e6, cycles / cpu / kConsoleHz);
}

int BenchGameLoop() {
    auto console = std::make_unique<Console>();
    Console& c = *console;
    quil::InstallBusHandlers(c, true);
    std::vector<uint8_t> prg(0x8000, 0xEA);
    std::copy(std::begin(kGameLoop), std::end(kGameLoop), prg.begin());
    prg[0x7FFC] = 0x00;
    prg[0x7FFD] = 0x80;
    for (int w = 4; w < 8; ++w) c.bankTable[w] = prg.data() + (w - 4) * quil::kWindowSize;
    c.ram[0x20] = 0x00;
    c.ram[0x21] = 0x06;
    c.cpu.S = 0xFD;
    c.cpu.P = 0x24;
    c.cpu.PC = 0x8000;

    constexpr int kLines = 262 * 60 * 300;  // five minutes of NTSC frames
    const Timer timer;
    for (int i = 0; i < kLines; ++i) quil::RunCycles(c, kScanline);
    Report("game loop", double{kLines} * kScanline / quil::kCycle, timer);
    return 0;
}

int BenchRawImage(const char* path, const char* startPc) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "quil-bench: cannot read %s\n", path);
        return 2;
    }
    image.resize(quil::kFlatMemorySize);
    auto console = std::make_unique<Console>();
    Console& c = *console;
    quil::MapFlatMemory(c, image.data());
    c.cpu.S = 0xFD;
    c.cpu.P = 0x24;
    c.cpu.PC = static_cast<uint32_t>(std::strtoul(startPc, nullptr, 16)) & 0xFFFF;

    // Scanline slices until the program sits in a JMP * or branch-to-itself trap.
    auto trapped = [&c] {
        const uint32_t pc = c.cpu.PC;
        const uint8_t op = quil::PeekWindow(c, pc);
        const uint8_t b1 = quil::PeekWindow(c, pc + 1);
        const uint8_t b2 = quil::PeekWindow(c, pc + 2);
        if (op == 0x4C) return (b1 | (b2 << 8)) == static_cast<int>(pc & 0xFFFF);
        return (op & 0x1F) == 0x10 && b1 == 0xFE;
    };
    double lines = 0;
    const Timer timer;
    for (;;) {
        const uint32_t before = c.cpu.PC;
        quil::RunCycles(c, kScanline);
        lines += 1;
        if (c.cpu.PC == before && trapped()) break;
    }
    Report("raw image", lines * kScanline / quil::kCycle, timer);
    std::printf("stopped at pc %04X\n", static_cast<unsigned>(c.cpu.PC & 0xFFFF));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3) return BenchRawImage(argv[1], argv[2]);
    if (argc != 1) {
        std::fprintf(stderr, "usage: quil-bench [RAW_IMAGE START_PC]\n");
        return 2;
    }
    return BenchGameLoop();
}
