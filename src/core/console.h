// The whole emulated console as one plain value.
//
// Every device keeps its state here in plain structs and fixed-size arrays; devices attach to
// the CPU bus by storing free functions into the per-address handler tables. Handlers and hooks
// receive the console as their first argument, so several consoles can live side by side (tests,
// movies, in-memory states) and nothing hides in a global.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/cartridge_image.h"
#include "core/cycle_clock.h"
#include "ppu/dot_ppu_state.h"
#include "ppu/ppu_state.h"
#include "sound/apu_state.h"

namespace quil {

struct Console;
struct CheatList;
struct FrameLoop;

using ReadHandler = uint8_t (*)(Console&, uint16_t address);
using WriteHandler = void (*)(Console&, uint16_t address, uint8_t value);
using ConsoleHook = void (*)(Console&);
using PpuAddressHook = void (*)(Console&, uint32_t ppuAddress);

// The 6502 registers and the 16.16 fixed-point cycle counter.
struct CpuState {
    int32_t cycles = 0;  // 16.16 fixed point; an n-cycle instruction adds n << 16
    uint32_t PC = 0;     // incremented unmasked between fetches; fetch uses bits 0-15 only
    uint8_t X = 0, Y = 0, A = 0, S = 0, P = 0;
    uint32_t effectiveAddress = 0;
};

// Controller ports $4016/$4017.
struct ControllerPorts {
    uint8_t strobe = 0;
    std::array<uint8_t, 2> padState{};   // bit 0..7 = A, B, Select, Start, Up, Down, Left, Right
    std::array<uint8_t, 2> shiftMask{};  // next bit to return per port; 0 after eight reads
    // When set, port 2 is a Zapper: $4017 reads sample it at that moment (the host supplies it).
    uint8_t (*sampleZapper)(void* context) = nullptr;
    void* zapperContext = nullptr;
};

// The board in the slot: its entry points and its 128-byte register block (saved raw in states).
struct BoardSlot {
    ConsoleHook powerUp = nullptr;       // BoardPowerUp, run at every power-up and reset
    ConsoleHook scanlineHook = nullptr;  // ScanlineHook, run once per scanline by the frame loop
    ConsoleHook stateFixup = nullptr;    // rebuilds what a state file does not hold
    // Cycle-accurate model only: run at every CPU cycle (M2), and at every address the picture
    // unit puts on its bus. Null for boards that need neither.
    ConsoleHook cpuCycleHook = nullptr;
    PpuAddressHook ppuAddressHook = nullptr;
    std::array<uint8_t, 128> registers{};  // BoardRegisters: layout per board, little-endian
};

inline constexpr uint32_t kRamSize = 0x800;
inline constexpr uint32_t kWindowSize = 0x2000;

struct Console {
    CpuState cpu;

    // Memory bus. Window 0 is the 2 KB RAM seen through windowMask[0] = $7FF, which mirrors it
    // over $0000-$1FFF for instruction fetches and sprite DMA; every other window uses $1FFF.
    std::array<uint8_t, kRamSize> ram{};
    std::array<uint8_t*, 8> bankTable{};
    std::array<uint16_t, 8> windowMask{};
    std::array<ReadHandler, 0x10000> readHandlers{};
    std::array<WriteHandler, 0x10000> writeHandlers{};
    // Backing for windows with no memory behind them: reads give 0 and nothing writes here.
    std::array<uint8_t, kWindowSize> emptyWindow{};

    ControllerPorts ports;
    BoardSlot board;
    CartridgeImage cart;
    Ppu ppu;
    Apu apu;

    // Loop state owned by the emulation loop: set from the region when a run starts.
    bool isPal = false;

    // The timing model, fixed from one power-up to the next (a state load may switch it), and
    // the cycle-accurate model's clock and picture-unit position (idle in the scanline model).
    TimingModel model = TimingModel::kScanline;
    CycleClock clock;
    DotPpu dotPpu;
    // The frame loop running the cycle-accurate model's frame (its host surface and sound
    // sink), set only while a frame runs.
    FrameLoop* runningLoop = nullptr;

    // Folder of battery files and quick-slot states (the resolved "Saves" setting); empty until
    // the host sets it, which keeps battery files off disk (tests, tools without a home folder).
    std::string saveFolder;

    // The loaded game's cheats, owned by the host (see AttachCheatList); none when null.
    CheatList* cheats = nullptr;
    // Shows an error box (title "Error", no owner window); set by the desktop. Failures to read
    // or write the battery file are reported here; unset, they go unreported.
    std::function<void(const std::string& text)> showError;
};

}  // namespace quil
