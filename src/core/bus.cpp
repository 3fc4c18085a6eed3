#include "core/bus.h"

#include "ppu/ppu.h"
#include "sound/apu.h"

namespace quil {

// The scanline model reads 0 where nothing answers; the cycle-accurate model reads what was
// last on the data bus.
uint8_t ReadNothing(Console& c, uint16_t) {
    return c.model == TimingModel::kCycleAccurate ? c.clock.openBus : 0;
}
void WriteNothing(Console&, uint16_t, uint8_t) {}

uint8_t ReadBankWindow(Console& c, uint16_t address) {
    const uint32_t w = address >> 13;
    return c.bankTable[w][address & c.windowMask[w]];
}

void WriteSaveRam(Console& c, uint16_t address, uint8_t value) {
    c.cart.saveRam[address & 0x1FFF] = value;
}

namespace {

uint8_t ReadRam(Console& c, uint16_t address) {
    return c.ram[address & 0x7FF];
}
void WriteRam(Console& c, uint16_t address, uint8_t value) {
    c.ram[address & 0x7FF] = value;
}

uint8_t ShiftPort(ControllerPorts& p, int port) {
    const uint8_t bit = (p.padState[port] & p.shiftMask[port]) ? 1 : 0;
    p.shiftMask[port] = static_cast<uint8_t>(p.shiftMask[port] << 1);  // 128 -> 0
    return static_cast<uint8_t>(0x40 | bit);
}

}  // namespace

uint8_t ReadController1(Console& c, uint16_t) {
    return ShiftPort(c.ports, 0);
}

uint8_t ReadController2(Console& c, uint16_t) {
    ControllerPorts& p = c.ports;
    if (p.sampleZapper) {
        p.padState[1] = p.sampleZapper(p.zapperContext);
        return p.padState[1];
    }
    return ShiftPort(p, 1);
}

void WriteControllerStrobe(Console& c, uint16_t, uint8_t value) {
    ControllerPorts& p = c.ports;
    if (p.strobe) {
        // Any write while strobed ends the strobe and re-arms both ports at the first button.
        p.strobe = 0;
        p.shiftMask = {1, 1};
    } else if (value & 1) {
        p.strobe = 1;
    }
}

void InstallBusHandlers(Console& c, bool clearMemory) {
    if (clearMemory) {
        c.ram.fill(0);
        c.cart.saveRam.fill(0);
    }
    c.emptyWindow.fill(0);
    c.bankTable[0] = c.ram.data();
    c.windowMask[0] = 0x7FF;
    for (int w = 1; w < 8; ++w) {
        c.bankTable[w] = c.emptyWindow.data();
        c.windowMask[w] = 0x1FFF;
    }
    c.bankTable[3] = c.cart.saveRam.data();

    for (uint32_t a = 0; a < 0x10000; ++a) {
        ReadHandler r = ReadNothing;
        WriteHandler w = WriteNothing;
        if (a < 0x2000) {
            r = ReadRam;
            w = WriteRam;
        } else if (a >= 0x6000) {
            r = ReadBankWindow;
            if (a < 0x8000) w = WriteSaveRam;
        }
        c.readHandlers[a] = r;
        c.writeHandlers[a] = w;
    }
    InstallRegisterHandlers(c);
}

void InstallRegisterHandlers(Console& c) {
    for (uint32_t a = 0x2000; a < 0x4000; ++a) {
        const uint32_t reg = a & 7;
        c.readHandlers[a] = (reg == 2 || reg == 7 || a == 0x2004) ? ReadPpuRegister : ReadNothing;
        c.writeHandlers[a] = WritePpuRegister;
    }
    for (uint32_t a = 0x4000; a <= 0x4017; ++a) {
        c.readHandlers[a] = ReadNothing;
        c.writeHandlers[a] = (a != 0x4009 && a != 0x400D) ? WriteApuRegister : WriteNothing;
    }
    c.writeHandlers[0x4014] = WritePpuRegister;
    c.writeHandlers[0x4016] = WriteControllerStrobe;
    c.readHandlers[0x4015] = ReadApuStatus;
    c.readHandlers[0x4016] = ReadController1;
    c.readHandlers[0x4017] = ReadController2;
}

}  // namespace quil
