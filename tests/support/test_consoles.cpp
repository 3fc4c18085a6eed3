#include "support/test_consoles.h"

#include <fstream>

#include "core/bus.h"
#include "core/cartridge.h"
#include "core/flat_memory.h"
#include "core/power_up.h"
#include "cpu/cpu.h"

namespace quil::test {

std::string TestRomPath(const std::string& name) {
    return std::string(QUIL_TEST_ROM_DIR) + "/" + name;
}

std::string SharedRomPath(const std::string& relative) {
    return std::string(QUIL_SHARED_TESTROMS) + "/" + relative;
}

bool SharedRomsPresent() {
    return std::ifstream(SharedRomPath("README.md")).good();
}

std::unique_ptr<Console> LoadCartridgeConsole(const std::string& path) {
    auto c = std::make_unique<Console>();
    if (LoadCartridgeImage(*c, path, false) != LoadResult::kLoaded) return nullptr;
    PowerUp(*c, kPowerUp);
    return c;
}

void FlatConsole::Poke(uint16_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) WriteBus(*console, address++, b);
}

void FlatConsole::Poke(uint16_t address, const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) WriteBus(*console, address++, b);
}

uint8_t FlatConsole::Peek(uint16_t address) {
    return PeekFlatMemory(*console, address);
}

FlatConsole MakeFlatConsole(const std::vector<uint8_t>& image) {
    FlatConsole f;
    f.console = std::make_unique<Console>();
    f.memory.assign(kFlatMemorySize, 0);
    std::copy(image.begin(), image.begin() + std::min(image.size(), f.memory.size()),
              f.memory.begin());
    MapFlatMemory(*f.console, f.memory.data());
    f.console->cpu.S = 0xFD;
    f.console->cpu.P = 0x24;
    return f;
}

bool RunUntilTrap(Console& c, uint64_t maxInstructions) {
    for (uint64_t n = 0; n < maxInstructions; ++n) {
        const uint32_t before = c.cpu.PC;
        // A flat console keeps its own RAM copy in window 0; a cartridge console maps RAM there.
        if (c.bankTable[0] == c.ram.data()) {
            StepInstruction(c);
        } else {
            StepFlatInstruction(c);
        }
        if (c.cpu.PC == before) return true;
    }
    return false;
}

}  // namespace quil::test
