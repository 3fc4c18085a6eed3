// Consoles for tests: a cartridge from a file, or a flat 64 KB memory for small programs placed
// anywhere.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/console.h"

namespace quil::test {

// Our assembled test programs and the third-party ROM folder.
std::string TestRomPath(const std::string& name);
std::string SharedRomPath(const std::string& relative);
bool SharedRomsPresent();

// Loads a cartridge image through the cartridge loader (no IPS patch) and powers up; null
// when it does not load.
std::unique_ptr<Console> LoadCartridgeConsole(const std::string& path);

// A console whose address space is one flat 64 KB memory (see core/flat_memory.h), with the
// power-up registers S = $FD, P = $24.
struct FlatConsole {
    std::unique_ptr<Console> console;
    std::vector<uint8_t> memory;

    Console& operator*() { return *console; }
    Console* operator->() { return console.get(); }
    // Stores bytes from address on, as a bus write would.
    void Poke(uint16_t address, std::initializer_list<uint8_t> bytes);
    void Poke(uint16_t address, const std::vector<uint8_t>& bytes);
    uint8_t Peek(uint16_t address);
};
FlatConsole MakeFlatConsole(const std::vector<uint8_t>& image = {});

// Steps (flat or cartridge console) until the program counter stays put (a JMP * or
// branch-to-itself trap). Returns false when maxInstructions ran out first.
bool RunUntilTrap(Console& c, uint64_t maxInstructions);

}  // namespace quil::test
