#include "run.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/bus.h"
#include "core/console.h"
#include "core/cpu.h"
#include "core/cpu_trace.h"
#include "core/flat_memory.h"
#include "nrom_loader.h"

namespace quil::run {

namespace {

// Without a picture unit a frame is the CPU time of one NTSC frame.
constexpr int64_t kCyclesPerFrame = 29781;
// The reset sequence has taken seven cycles when the first instruction starts.
constexpr int64_t kPowerUpCycles = 7;

int Fail(const std::string& message) {
    std::fprintf(stderr, "quil-run: %s\n", message.c_str());
    return 2;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void PowerUpRegisters(CpuState& r, uint16_t pc) {
    r = CpuState{};
    r.S = 0xFD;
    r.P = 0x34;
    r.PC = pc;
}

}  // namespace

int Run(const RunOptions& options) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(options.file, bytes)) return Fail("cannot read " + options.file);

    auto console = std::make_unique<Console>();
    Console& c = *console;
    std::vector<uint8_t> flat;
    if (options.raw) {
        if (bytes.size() > kFlatMemorySize) {
            return Fail(options.file + ": a raw memory image holds at most 64 KB");
        }
        flat.assign(kFlatMemorySize, 0);
        std::copy(bytes.begin(), bytes.end(), flat.begin());
        MapFlatMemory(c, flat.data());
        PowerUpRegisters(c.cpu, static_cast<uint16_t>(flat[0xFFFC] | (flat[0xFFFD] << 8)));
    } else {
        std::string error;
        if (!LoadNromImage(c, std::move(bytes), error)) return Fail(options.file + ": " + error);
    }
    if (options.startPc) {
        // Entering at a given address as test programs expect it (nestest): I set, no B bit.
        c.cpu.PC = *options.startPc;
        c.cpu.P = 0x24;
    }

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace(nullptr, std::fclose);
    if (!options.traceFile.empty()) {
        trace.reset(std::fopen(options.traceFile.c_str(), "w"));
        if (!trace) return Fail("cannot write " + options.traceFile);
    }

    // A raw image runs to its trap unless bounded; a cartridge runs its frames.
    const bool frameBound = !options.raw || options.framesGiven;
    const int64_t cycleBudget = kPowerUpCycles + int64_t{options.frames} * kCyclesPerFrame;
    int64_t cycle = kPowerUpCycles;
    for (uint64_t n = 0;; ++n) {
        if (options.maxInstructions != 0 && n >= options.maxInstructions) break;
        if (frameBound && cycle >= cycleBudget) break;
        if (trace) {
            const std::string line = FormatTraceLine(c, cycle);
            std::fprintf(trace.get(), "%s\n", line.c_str());
        }
        const uint32_t before = c.cpu.PC;
        if (options.raw) {
            StepFlatInstruction(c);
        } else {
            StepInstruction(c);
        }
        DrainCycles(c, cycle);
        if (c.cpu.PC == before) break;  // JMP * or a branch to itself: the program is done
    }
    if (trace && std::fflush(trace.get()) != 0) return Fail("cannot write " + options.traceFile);

    for (const PeekRequest& peek : options.peeks) {
        std::printf("peek %04X:", peek.address);
        for (uint32_t i = 0; i < peek.length; ++i) {
            std::printf(" %02X", ReadBus(c, static_cast<uint16_t>(peek.address + i)));
        }
        std::printf("\n");
    }
    if (options.printPc) std::printf("pc: %04X\n", static_cast<unsigned>(c.cpu.PC & 0xFFFF));
    return 0;
}

}  // namespace quil::run
