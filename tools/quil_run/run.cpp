#include "run.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/bus.h"
#include "core/cartridge.h"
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

// Reads at most limit + 1 bytes, so an oversized file (or an endless device) is noticed
// without reading it all. False when the file cannot be opened or read (e.g. a directory).
bool ReadFile(const std::string& path, size_t limit, std::vector<uint8_t>& out) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) return false;
    out.clear();
    uint8_t buffer[65536];
    while (out.size() <= limit) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        out.insert(out.end(), buffer, buffer + n);
        if (n < sizeof buffer) break;
    }
    return !std::ferror(file.get());
}

// What a run executes on: the console and, for a raw image, the memory behind it.
struct Machine {
    std::unique_ptr<Console> console = std::make_unique<Console>();
    std::vector<uint8_t> flat;
    bool raw = false;
};

// Loads FILE as a raw image or a cartridge and sets the registers the run starts with.
bool Load(const RunOptions& options, Machine& m, std::string& error) {
    std::vector<uint8_t> bytes;
    const size_t limit = options.raw ? kFlatMemorySize : kMaxImageSize;
    if (!ReadFile(options.file, limit, bytes)) {
        error = "cannot read " + options.file;
        return false;
    }
    if (bytes.size() > limit) {
        error = options.file + (options.raw ? ": a raw memory image holds at most 64 KB"
                                            : ": too large for a cartridge image");
        return false;
    }
    Console& c = *m.console;
    m.raw = options.raw;
    if (options.raw) {
        m.flat.assign(kFlatMemorySize, 0);
        std::copy(bytes.begin(), bytes.end(), m.flat.begin());
        MapFlatMemory(c, m.flat.data());
        c.cpu = CpuState{};
        c.cpu.S = 0xFD;
        c.cpu.P = 0x34;
        c.cpu.PC = m.flat[0xFFFC] | (m.flat[0xFFFD] << 8);
    } else if (!LoadNromImage(c, std::move(bytes), error)) {
        error = options.file + ": " + error;
        return false;
    }
    if (options.startPc) {
        // Entering at a given address as test programs expect it (nestest): I set, no B bit.
        c.cpu.PC = *options.startPc;
        c.cpu.P = 0x24;
    }
    return true;
}

// Runs instruction by instruction until a limit or a trap: the program counter not moving
// across an instruction (JMP * or a branch to itself) means the program is done.
void Execute(const RunOptions& options, Machine& m, std::FILE* trace) {
    Console& c = *m.console;
    // A raw image runs to its trap unless bounded; a cartridge runs its frames.
    const bool frameBound = !options.raw || options.framesGiven;
    const int64_t cycleBudget = kPowerUpCycles + int64_t{options.frames} * kCyclesPerFrame;
    int64_t cycle = kPowerUpCycles;
    for (uint64_t n = 0;; ++n) {
        if (options.maxInstructions != 0 && n >= options.maxInstructions) break;
        if (frameBound && cycle >= cycleBudget) break;
        if (trace) {
            const std::string line = FormatTraceLine(c, cycle);
            std::fprintf(trace, "%s\n", line.c_str());
        }
        const uint32_t before = c.cpu.PC;
        if (m.raw) {
            StepFlatInstruction(c);
        } else {
            StepInstruction(c);
        }
        DrainCycles(c, cycle);
        if (c.cpu.PC == before) break;
    }
}

void Report(const RunOptions& options, Machine& m) {
    Console& c = *m.console;
    for (const PeekRequest& peek : options.peeks) {
        std::printf("peek %04X:", peek.address);
        for (uint32_t i = 0; i < peek.length; ++i) {
            std::printf(" %02X", ReadBus(c, static_cast<uint16_t>(peek.address + i)));
        }
        std::printf("\n");
    }
    if (options.printPc) std::printf("pc: %04X\n", static_cast<unsigned>(c.cpu.PC & 0xFFFF));
}

}  // namespace

int Run(const RunOptions& options) {
    Machine machine;
    std::string error;
    if (!Load(options, machine, error)) return Fail(error);

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace(nullptr, std::fclose);
    if (!options.traceFile.empty()) {
        trace.reset(std::fopen(options.traceFile.c_str(), "w"));
        if (!trace) return Fail("cannot write " + options.traceFile);
    }
    Execute(options, machine, trace.get());
    if (trace && (std::ferror(trace.get()) || std::fflush(trace.get()) != 0)) {
        return Fail("cannot write " + options.traceFile);
    }
    Report(options, machine);
    return 0;
}

}  // namespace quil::run
