#include "boards/namco163.h"

#include "boards/board.h"
#include "boards/mapping_helpers.h"
#include "boards/register_fields.h"
#include "cheats/rom_patches.h"
#include "cpu/cpu.h"
#include "ppu/ppu.h"
#include "sound/expansion_sound.h"

namespace quil {

namespace {

constexpr uint32_t k1k = 0x400;
constexpr uint8_t kRamSelect = 0xE0;  // bank values from here on may pick nametable RAM
constexpr uint32_t kIrqMax = 0x7FFF;
// Pattern pixels of nametable RAM used as pattern pages: after the 32 KB of CHR RAM pixels.
constexpr size_t kRamPixelsAt = 0x8000;
constexpr size_t kRamPixelsSize = 2 * 4 * k1k;

uint8_t* NametableRamPage(Console& c, uint32_t n) {
    return c.ppu.state.nametableRam.data() + (n & 1) * k1k;
}

// The buffer is sized at power-up, before any page points into it (a later resize would move
// the pixels of CHR RAM pages under their feet).
uint8_t* RamPixels(Console& c, uint32_t n) {
    return c.cart.chrRamPixels.data() + kRamPixelsAt + (n & 1) * 4 * k1k;
}

// Pattern pages showing nametable RAM, whose pixel form is rebuilt from it once a frame.
bool PageShowsRam(const Console& c, int page) {
    const uint8_t v = c.board.registers[kN163Chr + page];
    const uint8_t control = c.board.registers[kN163PrgA000];
    const bool ramAllowed = !((control >> (page < 4 ? 6 : 7)) & 1);
    return v >= kRamSelect && ramAllowed;
}

void DecodeRamPage(Console& c, int page) {
    const uint8_t* raw = c.ppu.pageTable[page];
    for (uint32_t i = 0; i < k1k; ++i) UpdatePatternPixels(c, page * k1k + i, raw[i]);
}

void MapPatternPage(Console& c, int page) {
    const uint8_t v = c.board.registers[kN163Chr + page];
    if (PageShowsRam(c, page)) {
        MapChrPage(c, page, NametableRamPage(c, v), RamPixels(c, v));
        DecodeRamPage(c, page);
    } else {
        MapChr1k(c, page, v);
    }
}

void MapNametable(Console& c, int i) {
    const uint8_t v = c.board.registers[kN163Nametable + i];
    uint8_t* page = nullptr;
    if (v >= kRamSelect || !c.cart.chr) {
        page = NametableRamPage(c, v);
    } else {
        const uint32_t banks = c.cart.chrSize / k1k;
        if (banks == 0) return;
        page = c.cart.chr + (v % banks) * k1k;
    }
    c.ppu.pageTable[8 + i] = page;
    c.ppu.pageTable[12 + i] = page;
}

void MapPrg(Console& c) {
    const uint8_t* r = c.board.registers.data();
    MapPrg8k(c, 4, r[kN163Prg8000] & 63);
    MapPrg8k(c, 5, r[kN163PrgA000] & 63);
    MapPrg8k(c, 6, r[kN163PrgC000] & 63);
    MapPrg8k(c, 7, LastPrg8k(c));
}

void MapAll(Console& c) {
    MapPrg(c);
    for (int page = 0; page < 8; ++page) MapPatternPage(c, page);
    for (int i = 0; i < 4; ++i) MapNametable(c, i);
}

uint32_t IrqCounter(const Console& c) {
    return fields::U32(c, kN163IrqCounter);
}

void WriteN163(Console& c, uint16_t a, uint8_t v) {
    uint8_t* r = c.board.registers.data();
    if (a >= 0x4800 && a < 0x5000) {
        WriteN163Data(c.apu, v);
    } else if (a >= 0x5000 && a < 0x5800) {
        fields::SetU32(c, kN163IrqCounter, (IrqCounter(c) & 0xFF00) | v);
        r[kN163IrqPending] = 0;
    } else if (a >= 0x5800 && a < 0x6000) {
        fields::SetU32(c, kN163IrqCounter, (IrqCounter(c) & 0xFF) | (uint32_t{v} << 8));
        r[kN163IrqPending] = 0;
    } else if (a >= 0x8000 && a < 0xC000) {
        const int page = (a - 0x8000) >> 11;
        r[kN163Chr + page] = v;
        MapPatternPage(c, page);
    } else if (a >= 0xC000 && a < 0xE000) {
        const int i = (a - 0xC000) >> 11;
        r[kN163Nametable + i] = v;
        MapNametable(c, i);
    } else if (a >= 0xE000 && a < 0xE800) {
        r[kN163Prg8000] = v;
        c.apu.n163.disabled = (v >> 6) & 1;
        SwitchPrg(c, [&] { MapPrg(c); });
    } else if (a >= 0xE800 && a < 0xF000) {
        r[kN163PrgA000] = v;
        SwitchPrg(c, [&] { MapPrg(c); });
        for (int page = 0; page < 8; ++page) MapPatternPage(c, page);
    } else if (a >= 0xF000 && a < 0xF800) {
        r[kN163PrgC000] = v;
        SwitchPrg(c, [&] { MapPrg(c); });
    } else if (a >= 0xF800) {
        r[kN163SoundAddress] = v;
        WriteN163Address(c.apu, v);
    }
}

uint8_t ReadN163(Console& c, uint16_t a) {
    if (a < 0x5000) return ReadN163Data(c.apu);
    const uint32_t counter = IrqCounter(c);
    return static_cast<uint8_t>(a < 0x5800 ? counter : counter >> 8);
}

// The counter counts CPU cycles up to $7FFF while enabled and then stops; the interrupt is
// raised from then on, line after line, until a counter write acknowledges it.
void N163Scanline(Console& c) {
    uint32_t counter = IrqCounter(c);
    if (counter & 0x8000) {
        uint32_t fraction = fields::U32(c, kN163CycleFraction) & 0xFFFF;
        fraction += c.cart.region == 1 ? 0x6A9398 : 0x71AAAA;  // 106.57 / 113.67 cycles
        const uint32_t cycles = fraction >> 16;
        fields::SetU32(c, kN163CycleFraction, fraction & 0xFFFF);
        const uint32_t value = counter & kIrqMax;
        if (value < kIrqMax) {
            const uint32_t next = value + cycles >= kIrqMax ? kIrqMax : value + cycles;
            counter = (counter & 0x8000) | next;
            fields::SetU32(c, kN163IrqCounter, counter);
            if (next == kIrqMax) c.board.registers[kN163IrqPending] = 1;
        }
    }
    if (c.board.registers[kN163IrqPending] && (counter & 0x8000)) RaiseIrq(c);
    // Nametable RAM shown as patterns: its pixel form follows its contents once a frame.
    if (c.ppu.state.scanline == 0) {
        for (int page = 0; page < 8; ++page) {
            if (PageShowsRam(c, page)) DecodeRamPage(c, page);
        }
    }
}

void N163StateFixup(Console& c) {
    c.bankTable[3] = c.cart.saveRam.data();
    MapAll(c);
    c.apu.n163.address = c.board.registers[kN163SoundAddress];
    c.apu.n163.disabled = (c.board.registers[kN163Prg8000] >> 6) & 1;
}

}  // namespace

void Namco163PowerUp(Console& c) {
    std::vector<uint8_t>& pixels = c.cart.chrRamPixels;
    if (pixels.size() < kRamPixelsAt + kRamPixelsSize) pixels.resize(kRamPixelsAt + kRamPixelsSize);
    fields::Clear(c, 0, 28);
    uint8_t* r = c.board.registers.data();
    for (int page = 0; page < 8; ++page) r[kN163Chr + page] = static_cast<uint8_t>(page);
    r[kN163PrgA000] = 1;  // the first 24 KB in order, as on the other boards
    r[kN163PrgC000] = 2;
    // The header's arrangement, in register form, so a state load rebuilds the same one.
    const bool vertical = (c.cart.flags >> 8) & 1;
    for (int i = 0; i < 4; ++i) {
        r[kN163Nametable + i] = static_cast<uint8_t>(kRamSelect | (vertical ? i & 1 : i >> 1));
    }
    MapPrg(c);
    MapFirstChrOrChrRam(c);
    if (!(c.cart.flags & (1u << 13))) {  // a four-screen header keeps its own arrangement
        for (int i = 0; i < 4; ++i) MapNametable(c, i);
    }
    // The sound RAM is left alone: a reset keeps it, and a power-up clears it before the
    // battery file is read.
    c.apu.n163.address = 0;
    c.apu.n163.disabled = 0;
    c.apu.n163.phaseFraction = {};
    c.board.scanlineHook = N163Scanline;
    c.board.stateFixup = N163StateFixup;
    InstallReadHandler(c, 0x4800, 0x5FFF, ReadN163);
    InstallWriteHandler(c, 0x4800, 0x5FFF, WriteN163);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteN163);
}

}  // namespace quil
