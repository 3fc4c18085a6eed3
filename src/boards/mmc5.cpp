#include "boards/mmc5.h"

#include <algorithm>
#include <functional>

#include "boards/board.h"
#include "boards/mmc5_picture.h"
#include "cpu/cpu.h"
#include "sound/apu.h"
#include "sound/expansion_sound.h"

// PRG switches on this board are not bracketed for ROM-patch cheats: Game Genie patches stay in
// the banks they were put into at power-up and do not follow later switches.

namespace quil {

namespace {

constexpr uint32_t k8k = 0x2000;
constexpr uint32_t kRamKindNone = 1;
constexpr uint32_t kRamKind16k = 2;
constexpr uint32_t kRamKind32k = 3;

uint32_t Load32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Store32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint8_t* Regs(Console& c) {
    return c.board.registers.data();
}

constexpr uint32_t k64k = 8 * k8k;

// The 8 KB of board RAM a window register selects, or null without board RAM: with 16 KB bit 2
// set picks the first half and clear the second; with 32 KB bits 0-1 pick the block, with the
// 64 KB a NES 2.0 header may declare bits 0-2.
uint8_t* RamBlock(Console& c, uint8_t reg) {
    CartridgeImage& cart = c.cart;
    if (cart.boardRamKind == kRamKind16k && cart.boardRam.size() >= 2 * k8k) {
        return cart.boardRam.data() + ((reg & 4) ? 0 : k8k);
    }
    if (cart.boardRamKind == kRamKind32k && cart.boardRam.size() >= k64k) {
        return cart.boardRam.data() + (reg & 7) * k8k;
    }
    if (cart.boardRamKind == kRamKind32k && cart.boardRam.size() >= 4 * k8k) {
        return cart.boardRam.data() + (reg & 3) * k8k;
    }
    return nullptr;
}

bool HasBoardRam(const Console& c) {
    return c.cart.boardRamKind == kRamKind16k || c.cart.boardRamKind == kRamKind32k;
}

// Board RAM in a window; without board RAM the window keeps what it shows.
void MapRam(Console& c, int window, uint8_t reg) {
    if (uint8_t* block = RamBlock(c, reg)) c.bankTable[window] = block;
}

// 16 KB and 32 KB of ROM at an 8 KB bank number (each piece reduced by the 8 KB mask).
void MapRom16k(Console& c, int window, uint32_t bank) {
    MapPrg8k(c, window, bank);
    MapPrg8k(c, window + 1, bank + 1);
}
void MapRom32k(Console& c, uint32_t bank) {
    for (int i = 0; i < 4; ++i) MapPrg8k(c, 4 + i, bank + i);
}

bool InBuffer(const uint8_t* p, const uint8_t* begin, size_t size) {
    const std::less<const uint8_t*> before;
    return !before(p, begin) && before(p, begin + size);
}

// $6000-$BFFF: the byte goes into the RAM mapped there. Writes to a window that shows ROM are
// dropped, so the game image and the cheat patches in it stay as loaded.
void WritePrgWindow(Console& c, uint16_t address, uint8_t v) {
    uint8_t* window = c.bankTable[address >> 13];
    const CartridgeImage& cart = c.cart;
    if (window == cart.saveRam.data() ||
        InBuffer(window, cart.boardRam.data(), cart.boardRam.size())) {
        window[address & 0x1FFF] = v;
    }
}

void WritePrgRegister(Console& c, uint16_t address, uint8_t v) {
    uint8_t* r = Regs(c);
    const uint32_t mode = Load32(r + kMmc5PrgMode) & 3;
    const bool ram = HasBoardRam(c) && !(v & 0x80);
    switch (address) {
        case 0x5113:
            r[kMmc5Prg6000] = v;
            MapRam(c, 3, v);
            break;
        case 0x5114:
            r[kMmc5Prg8000] = v;
            if (mode != 3) break;
            if (ram) {
                MapRam(c, 4, v);
            } else {
                MapPrg8k(c, 4, v);
            }
            break;
        case 0x5115:
            r[kMmc5PrgA000] = v;
            if (ram) {
                MapRam(c, 5, v);
            } else if (mode == 1 || mode == 2) {
                MapRom16k(c, 4, v & 0x7E);
            } else if (mode == 3) {
                MapPrg8k(c, 5, v);
            }
            break;
        case 0x5116:
            r[kMmc5PrgC000] = v;
            if (mode >= 2) MapPrg8k(c, 6, v);
            break;
        case 0x5117:
            r[kMmc5PrgE000] = v;
            if (mode == 0) {
                MapRom32k(c, v & 0x7C);
            } else if (mode == 1) {
                MapRom16k(c, 6, v & 0x7E);
            } else {
                MapPrg8k(c, 7, v);
            }
            break;
    }
}

// The sound registers travel in the register block: the bytes written, and the length counters
// (refreshed every line), enough to rebuild the channels after a state load.
void StoreMmc5Sound(Console& c) {
    uint8_t* r = Regs(c);
    const Mmc5Sound& s = c.apu.mmc5;
    for (int k = 0; k < 2; ++k) {
        const uint32_t regs = s.pulse[k].registers;
        r[kMmc5SoundPulses + 4 * k] = static_cast<uint8_t>(regs);
        r[kMmc5SoundPulses + 4 * k + 1] = static_cast<uint8_t>(regs >> 16);
        r[kMmc5SoundPulses + 4 * k + 2] = static_cast<uint8_t>(regs >> 24);
        r[kMmc5SoundPulses + 4 * k + 3] =
            static_cast<uint8_t>(std::clamp(s.pulse[k].length, 0, 255));
    }
    r[kMmc5SoundStatus] = s.status;
    r[kMmc5SoundPcmMode] = s.pcmMode;
    r[kMmc5SoundPcm] = s.pcm;
}

void LoadMmc5Sound(Console& c) {
    const uint8_t* r = Regs(c);
    Mmc5Sound& s = c.apu.mmc5;
    s = Mmc5Sound{};
    for (int k = 0; k < 2; ++k) {
        PulseChannel& p = s.pulse[k];
        WritePulseRegister(p, 0, r[kMmc5SoundPulses + 4 * k]);
        WritePulseRegister(p, 2, r[kMmc5SoundPulses + 4 * k + 1]);
        WritePulseRegister(p, 3, r[kMmc5SoundPulses + 4 * k + 2]);
        p.length = r[kMmc5SoundPulses + 4 * k + 3];
        p.envelopeStart = 0;
        if (!(p.registers & 0x10)) p.volume = 15;
    }
    s.status = r[kMmc5SoundStatus] & 3;
    s.pcmMode = r[kMmc5SoundPcmMode];
    s.pcm = r[kMmc5SoundPcm] ? r[kMmc5SoundPcm] : 0x80;  // 0 never reaches the DAC
}

void WriteRegister(Console& c, uint16_t address, uint8_t v) {
    uint8_t* r = Regs(c);
    if (address >= 0x5113 && address <= 0x5117) {
        WritePrgRegister(c, address, v);
        return;
    }
    switch (address) {
        case 0x5100:  // the new mode applies from the next PRG register write
            Store32(r + kMmc5PrgMode, v & 3);
            break;
        case 0x5101:
            Store32(r + kMmc5ChrMode, v & 3);
            break;
        case 0x5203:
            Store32(r + kMmc5IrqCompare, v);
            break;
        case 0x5204:
            Store32(r + kMmc5IrqEnable, v);
            break;
        case 0x5205:
            r[kMmc5Multiplicand] = v;
            break;
        case 0x5206:
            r[kMmc5Multiplier] = v;
            break;
        default:
            if (address <= 0x5015) {
                WriteMmc5Sound(c.apu, address, v);
                StoreMmc5Sound(c);
            } else {
                Mmc5WritePictureRegister(c, address, v);
            }
            break;
    }
}

uint8_t ReadRegister(Console& c, uint16_t address) {
    uint8_t* r = Regs(c);
    const uint32_t product = r[kMmc5Multiplicand] * r[kMmc5Multiplier];
    switch (address) {
        case 0x5204: {
            const uint8_t status = r[kMmc5IrqStatus];
            r[kMmc5IrqStatus] = 0;
            return status;
        }
        case 0x5205:
            return static_cast<uint8_t>(product);
        case 0x5206:
            return static_cast<uint8_t>(product >> 8);
        case 0x5015:
            return ReadMmc5SoundStatus(c.apu);
        default:
            return 0xFF;
    }
}

// Once per scanline before its CPU slice. The compare flag stays set until $5204 is read, so
// an enabled interrupt is raised again on every following line until then.
void ClockScanline(Console& c) {
    StoreMmc5Sound(c);
    uint8_t* r = Regs(c);
    const uint32_t line = c.ppu.state.scanline;
    if (line >= 240) r[kMmc5IrqStatus] |= 0x40;
    if (Load32(r + kMmc5IrqCompare) == line) r[kMmc5IrqStatus] |= 0x80;
    if ((Load32(r + kMmc5IrqEnable) & 0x80) && (r[kMmc5IrqStatus] & 0x80)) RaiseIrq(c);
}

}  // namespace

uint32_t Mmc5BoardRamKind(const CartridgeImage& cart) {
    // A NES 2.0 header says how much RAM the board carries; 8 KB (or none) is the save RAM.
    if (cart.nes2 && cart.prgRamSize > 0) {
        if (cart.prgRamSize > 2 * k8k) return kRamKind32k;
        return cart.prgRamSize > k8k ? kRamKind16k : kRamKindNone;
    }
    return Mmc5BoardRamKind(cart.prg);
}

uint32_t Mmc5BoardRamKind(const uint8_t* prg) {
    struct Row {
        uint32_t first;
        uint32_t kind;
    };
    static constexpr Row kRows[] = {
        {0x2080034C, kRamKind16k}, {0x20E17D4C, kRamKind16k}, {0x20E0034C, kRamKind16k},
        {0x20E1664C, kRamKind16k}, {0x20E10C4C, kRamKind16k}, {0x0000004C, kRamKind32k},
        {0x20C05A4C, kRamKind32k}, {0x20A4014C, kRamKind32k}, {0x20A3EE4C, kRamKind32k},
    };
    const uint32_t first = Load32(prg);
    for (const Row& row : kRows) {
        if (row.first == first) return row.kind;
    }
    return kRamKindNone;
}

void Mmc5PowerUp(Console& c) {
    CartridgeImage& cart = c.cart;
    MapPrg8k(c, 4, 0);
    MapPrg8k(c, 5, 1);
    MapPrg8k(c, 6, (cart.prgMask * 2) & 2);  // bank 2 when there is more than 16 KB
    MapPrg8k(c, 7, LastPrg8k(c));

    uint8_t* r = Regs(c);
    Store32(r + kMmc5PrgMode, 3);
    Store32(r + kMmc5ChrMode, 0);
    Store32(r + kMmc5IrqCompare, 0);
    Store32(r + kMmc5IrqEnable, 0);
    r[kMmc5IrqStatus] = 0;
    r[kMmc5Multiplicand] = r[kMmc5Multiplier] = 0;
    for (int i = 0; i < 12; ++i) r[kMmc5ChrA + i] = 0;
    r[kMmc5ExRamMode] = 0;
    r[kMmc5Prg6000] = 0;
    r[kMmc5Prg8000] = 0;
    r[kMmc5PrgA000] = 1;
    r[kMmc5PrgC000] = 2;
    r[kMmc5PrgE000] = static_cast<uint8_t>(cart.prgBanks * 2 - 1);
    c.apu.mmc5 = Mmc5Sound{};
    StoreMmc5Sound(c);

    Mmc5PowerUpPicture(c);
    c.board.scanlineHook = ClockScanline;
    c.board.stateFixup = Mmc5StateFixup;

    // Board RAM keeps its contents across resets; $6000 shows save RAM until $5113 is written.
    cart.boardRamKind = Mmc5BoardRamKind(cart);
    // 64 KB counts as the 32 KB kind: states keep the first 32 KB where they always did and the
    // rest in their added section.
    const bool ram64k = cart.nes2 && cart.prgRamSize > 4 * k8k;
    const size_t ramSize = cart.boardRamKind == kRamKind16k   ? 2 * k8k
                           : cart.boardRamKind == kRamKind32k ? (ram64k ? k64k : 4 * k8k)
                                                              : 0;
    if (cart.boardRam.size() != ramSize) cart.boardRam.assign(ramSize, 0);

    InstallReadHandler(c, 0x5000, 0x52FF, ReadRegister);
    InstallWriteHandler(c, 0x5000, 0x52FF, WriteRegister);
    InstallReadHandler(c, 0x5C00, 0x5FFF, Mmc5ReadExRam);
    InstallWriteHandler(c, 0x5C00, 0x5FFF, Mmc5WriteExRam);
    InstallWriteHandler(c, 0x6000, 0xBFFF, WritePrgWindow);
}

void Mmc5StateFixup(Console& c) {
    LoadMmc5Sound(c);
    uint8_t* r = Regs(c);
    if (HasBoardRam(c)) {
        MapRam(c, 3, r[kMmc5Prg6000]);
    } else {
        c.bankTable[3] = c.cart.saveRam.data();
    }
    const uint8_t a000 = r[kMmc5PrgA000];
    const uint8_t e000 = r[kMmc5PrgE000];
    switch (Load32(r + kMmc5PrgMode) & 3) {
        case 0:
            MapRom32k(c, e000 & 0x7C);
            break;
        case 1:
            MapRom16k(c, 4, a000 & 0x7E);
            MapRom16k(c, 6, e000 & 0x7E);
            break;
        case 2:
            MapRom16k(c, 4, a000 & 0x7E);
            MapPrg8k(c, 6, r[kMmc5PrgC000]);
            MapPrg8k(c, 7, e000);
            break;
        default:
            MapPrg8k(c, 4, r[kMmc5Prg8000]);
            MapPrg8k(c, 5, a000);
            if (!(r[kMmc5Prg8000] & 0x80)) MapRam(c, 4, r[kMmc5Prg8000]);
            MapPrg8k(c, 6, r[kMmc5PrgC000]);
            MapPrg8k(c, 7, e000);
            break;
    }
    // $5115 with bit 7 clear puts RAM at $A000 in every mode but 0 here, as the write did.
    if ((Load32(r + kMmc5PrgMode) & 3) != 0 && !(a000 & 0x80)) MapRam(c, 5, a000);
    Mmc5RebuildNametables(c);
}

}  // namespace quil
