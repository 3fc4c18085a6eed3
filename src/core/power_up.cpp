#include "core/power_up.h"

#include "cheats/rom_patches.h"
#include "core/battery_ram.h"
#include "core/bus.h"
#include "core/cartridge.h"
#include "core/cycle_frame_loop.h"
#include "ppu/ppu.h"
#include "sound/apu.h"

namespace quil {

namespace {

uint16_t ResetVector(const Console& c) {
    const uint8_t* w7 = c.bankTable[7];
    return static_cast<uint16_t>(w7[0x1FFC] | (w7[0x1FFD] << 8));
}

}  // namespace

void PowerUp(Console& c, int mode) {
    InstallBusHandlers(c, mode == kPowerUp);
    // Clearing save RAM would wipe a trainer copied there at load; put it back.
    if (mode == kPowerUp) CopyTrainerToSaveRam(c);
    const uint32_t flags = c.cart.flags;
    ResetPpu(c,
             (flags & kFlagFourScreen) ? kMirrorFourScreen : static_cast<int>((flags >> 8) & 31));
    if (c.board.powerUp) c.board.powerUp(c);
    c.ports.strobe = 0;
    c.ports.padState = {0, 0};
    c.ports.shiftMask = {0, 0};

    CpuState& cpu = c.cpu;
    if (mode == kReset) {
        cpu.S = static_cast<uint8_t>(cpu.S - 3);
        cpu.P |= 0x04;
        cpu.cycles = 0;
        cpu.PC = ResetVector(c);
        c.apu.state.status = 0;  // every channel falls silent; the rest survives
    } else {
        c.apu.n163.ram.fill(0);  // chip RAM: kept by a reset, cleared by a power-up
        if (flags & kFlagBattery) LoadBatteryRam(c);
        cpu.A = cpu.X = cpu.Y = 0;
        cpu.S = 0xFD;
        cpu.P = 0x34;
        cpu.cycles = 0;
        cpu.PC = ResetVector(c);
        PowerUpApu(c);
    }
    ApplyRomPatches(c);
    if (c.model == TimingModel::kCycleAccurate) PowerUpCycleModel(c, mode == kPowerUp);
}

}  // namespace quil
