#include "support/test_consoles.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "core/bus.h"
#include "core/cpu.h"
#include "core/flat_memory.h"
#include "core/power_up.h"

namespace quil::test {

namespace {

void NromPowerUp(Console& c) {
    uint8_t* prg = c.cart.prg;
    uint8_t* high = c.cart.prgBanks == 2 ? prg + 0x4000 : prg;
    c.bankTable[4] = prg;
    c.bankTable[5] = prg + kWindowSize;
    c.bankTable[6] = high;
    c.bankTable[7] = high + kWindowSize;
}

}  // namespace

std::string TestRomPath(const std::string& name) {
    return std::string(QUIL_TEST_ROM_DIR) + "/" + name;
}

std::string SharedRomPath(const std::string& relative) {
    return std::string(QUIL_SHARED_TESTROMS) + "/" + relative;
}

bool SharedRomsPresent() {
    return std::ifstream(SharedRomPath("README.md")).good();
}

std::unique_ptr<Console> LoadNromConsole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (bytes.size() < 16 || std::memcmp(bytes.data(), "NES\x1A", 4) != 0) return nullptr;
    const uint32_t mapper = (bytes[6] >> 4) | (bytes[7] & 0xF0);
    const uint32_t prgBanks = bytes[4];
    const uint32_t prgOffset = 16 + ((bytes[6] & 0x04) ? 512 : 0);
    if (mapper != 0 || prgBanks < 1 || prgBanks > 2) return nullptr;
    if (bytes.size() < prgOffset + prgBanks * 0x4000) return nullptr;

    auto c = std::make_unique<Console>();
    c->cart.image = std::move(bytes);
    c->cart.prgBanks = prgBanks;
    c->cart.prg = c->cart.image.data() + prgOffset;
    c->cart.prgSize = prgBanks * 0x4000;
    c->board.powerUp = NromPowerUp;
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
