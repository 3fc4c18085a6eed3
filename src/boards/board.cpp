#include "boards/board.h"

#include "boards/bandai_fcg.h"
#include "boards/ciram_chr_board.h"
#include "boards/discrete_boards.h"
#include "boards/homebrew_boards.h"
#include "boards/irem_g101.h"
#include "boards/jaleco_ss88006.h"
#include "boards/konami_misc.h"
#include "boards/latch_boards.h"
#include "boards/mmc1.h"
#include "boards/mmc2_mmc4.h"
#include "boards/mmc3.h"
#include "boards/mmc5.h"
#include "boards/multicart_boards.h"
#include "boards/namco108.h"
#include "boards/namco163.h"
#include "boards/namco_175_340.h"
#include "boards/nes_event.h"
#include "boards/nsf_style_board.h"
#include "boards/rambo1.h"
#include "boards/sunsoft.h"
#include "boards/sunsoft3.h"
#include "boards/taito_boards.h"
#include "boards/vrc2_vrc4.h"
#include "boards/vrc3.h"
#include "boards/vrc6.h"
#include "ppu/ppu.h"

namespace quil {

namespace {

constexpr uint32_t k1k = 0x400;
constexpr uint32_t k8k = 0x2000;

// Pieces of PRG (8 KB) and CHR (1 KB) really present behind prg and chr. Every mapping is built
// from these pieces, each wrapped by their count, so a page never reaches past its buffer even
// when the header's bank count is not a power of two or a game writes a bank number too large.
uint32_t Prg8kCount(const Console& c) {
    return c.cart.prg ? c.cart.prgSize / k8k : 0;
}
uint32_t Chr1kCount(const Console& c) {
    return c.cart.chr ? c.cart.chrSize / k1k : 0;
}

void SetPrgWindow(Console& c, int window, uint32_t piece8k) {
    c.bankTable[window] = c.cart.prg + (piece8k % Prg8kCount(c)) * k8k;
}

void SetChrPage(Console& c, int page, uint32_t piece1k) {
    const uint32_t n = piece1k % Chr1kCount(c);
    MapChrPage(c, page & 7, c.cart.chr + n * k1k, c.cart.chrCache.data() + n * 4 * k1k);
}

}  // namespace

ConsoleHook SelectBoard(uint32_t mapper) {
    switch (mapper) {
        case 0:
            return NromPowerUp;
        case 1:
            return Mmc1PowerUp;
        case 2:
            return UnromPowerUp;
        case 3:
            return CnromPowerUp;
        case 4:
            return Mmc3PowerUp;
        case 5:
            return Mmc5PowerUp;
        case 7:
            return AoromPowerUp;
        case 8:
            return Mapper8PowerUp;
        case 9:
            return Mmc2PowerUp;
        case 10:
            return Mmc4PowerUp;
        case 11:
            return ColorDreamsPowerUp;
        case 13:
            return CpromPowerUp;
        case 16:
            return BandaiFcgPowerUp;
        case 18:
            return JalecoSs88006PowerUp;
        case 19:
            return Namco163PowerUp;
        case 21:
            return Vrc4aPowerUp;
        case 23:
            return Vrc2bPowerUp;
        case 24:
            return Vrc6aPowerUp;
        case 25:
            return Vrc4bPowerUp;
        case 26:
            return Vrc6bPowerUp;
        case 28:
            return Action53PowerUp;
        case 30:
            return Unrom512PowerUp;
        case 31:
            return NsfStyleBoardPowerUp;
        case 32:
            return IremG101PowerUp;
        case 33:
            return TaitoTc0190PowerUp;
        case 34:
            return Nina1PowerUp;
        case 48:
            return TaitoTc0690PowerUp;
        case 64:
            return Rambo1PowerUp;
        case 66:
            return GnromPowerUp;
        case 67:
            return Sunsoft3PowerUp;
        case 68:
            return Sunsoft4PowerUp;
        case 69:
            return Fme7PowerUp;
        case 70:
        case 152:
            return Mapper70PowerUp;
        case 159:
            return BandaiFcgPowerUp;
        case 180:
            return Mapper180PowerUp;
        case 184:
            return Sunsoft1PowerUp;
        case 185:
            return Mapper185PowerUp;
        case 207:
            return Mapper207PowerUp;
        case 210:
            return Namco175340PowerUp;
        case 71:
            return CamericaPowerUp;
        case 72:
            return JalecoJf17PowerUp;
        case 73:
            return Vrc3PowerUp;
        case 75:
            return Mapper75PowerUp;
        case 77:
            return Irem77PowerUp;
        case 78:
            return Mapper78PowerUp;
        case 76:
        case 88:
        case 95:
        case 154:
        case 206:
            return Namco108PowerUp;
        case 79:
            return Mapper79PowerUp;
        case 80:
            return TaitoX1005PowerUp;
        case 82:
            return TaitoX1017PowerUp;
        case 85:
            return Mapper85PowerUp;
        case 86:
            return JalecoJf13PowerUp;
        case 87:
            return Mapper87PowerUp;
        case 89:
            return Sunsoft2MPowerUp;
        case 92:
            return JalecoJf19PowerUp;
        case 93:
            return Sunsoft2PowerUp;
        case 94:
            return Un1romPowerUp;
        case 97:
            return IremTamS1PowerUp;
        case 105:
            return NesEventPowerUp;
        case 111:
            return GtromPowerUp;
        case 113:
            return Mapper113PowerUp;
        case 140:
            return JalecoJf11PowerUp;
        case 218:
            return CiramChrPowerUp;
        case 118:
        case 119:
            return Mmc3PowerUp;
        case 225:
            return Mapper225PowerUp;
        case 228:
            return Action52PowerUp;
        case 232:
            return QuattroPowerUp;
        case 234:
            return Mapper234PowerUp;
        default:
            return nullptr;
    }
}

const char* BoardNameForMapper(uint32_t mapper) {
    struct Entry {
        uint32_t mapper;
        const char* name;
    };
    static constexpr Entry kNames[] = {
        {0, "NROM"},
        {1, "MMC1"},
        {2, "UNROM"},
        {3, "CNROM"},
        {4, "MMC3"},
        {5, "MMC5"},
        {7, "AOROM"},
        {9, "MMC2"},
        {10, "MMC4"},
        {11, "Color Dreams"},
        {13, "CPROM"},
        {16, "Bandai FCG"},
        {18, "Jaleco SS88006"},
        {19, "Namco 163"},
        {21, "Konami VRC4A"},
        {23, "Konami VRC2B"},
        {24, "Konami VRC6"},
        {25, "Konami VRC4B"},
        {26, "Konami VRC6B"},
        {28, "Action 53"},
        {30, "UNROM 512"},
        {31, "NSF-style"},
        {32, "Irem G-101"},
        {33, "Taito TC0190"},
        {34, "Nina-1"},
        {48, "Taito TC0690"},
        {64, "Tengen RAMBO-1"},
        {66, "GNROM"},
        {67, "Sunsoft 3"},
        {68, "Sunsoft 4"},
        {69, "Sunsoft FME-7"},
        {71, "Camerica"},
        {72, "Jaleco JF-17"},
        {73, "Konami VRC3"},
        {76, "Namco 3446"},
        {77, "Irem LROG017"},
        {78, "Irem/Jaleco 78"},
        {80, "Taito X1-005"},
        {82, "Taito X1-017"},
        {86, "Jaleco JF-13"},
        {87, "Jaleco J87"},
        {88, "Namco 3443"},
        {89, "Sunsoft 2"},
        {92, "Jaleco JF-19"},
        {93, "Sunsoft 2 UNROM"},
        {94, "UN1ROM"},
        {95, "Namco 3425"},
        {97, "Irem TAM-S1"},
        {105, "NES-EVENT"},
        {111, "GTROM"},
        {118, "TxSROM"},
        {119, "TQROM"},
        {140, "Jaleco JF-11"},
        {154, "Namco 3453"},
        {159, "Bandai LZ93D50"},
        {180, "UNROM (fixed low)"},
        {184, "Sunsoft 1"},
        {185, "CNROM (protected)"},
        {206, "Namco 118"},
        {207, "Taito X1-005A"},
        {210, "Namco 175/340"},
        {218, "Magic Floor"},
        {228, "Action 52"},
        {232, "Camerica Quattro"},
    };
    for (const Entry& e : kNames) {
        if (e.mapper == mapper) return e.name;
    }
    return nullptr;
}

void MapChrRam(Console& c) {
    CartridgeImage& cart = c.cart;
    if (cart.chrRam.empty()) cart.chrRam.assign(k8k, 0);
    if (cart.chrRamPixels.empty()) cart.chrRamPixels.assign(4 * k8k, 0);
    for (int page = 0; page < 8; ++page) {
        MapChrPage(c, page, cart.chrRam.data() + page * k1k,
                   cart.chrRamPixels.data() + page * 4 * k1k);
    }
    // Pattern memory is RAM now, also on boards that ignore the CHR ROM their image carries, so
    // the game can fill it through $2007.
    c.ppu.hasChrRom = false;
}

void AllocateChrRam(Console& c, uint32_t bytes) {
    CartridgeImage& cart = c.cart;
    if (!cart.chrRam.empty()) return;
    cart.chrRam.assign(bytes, 0);
    cart.chrRamPixels.assign(size_t{4} * bytes, 0);
}

void MapChrRam1k(Console& c, int page, uint32_t bank) {
    CartridgeImage& cart = c.cart;
    if (cart.chrRam.empty()) AllocateChrRam(c, k8k);
    const uint32_t count = static_cast<uint32_t>(cart.chrRam.size() / k1k);
    if (count == 0 || cart.chrRamPixels.size() < size_t{4} * cart.chrRam.size()) return;
    const uint32_t n = bank % count;
    MapChrPage(c, page & 7, cart.chrRam.data() + n * k1k, cart.chrRamPixels.data() + n * 4 * k1k);
}

uint32_t ChrRamSizeFor(const Console& c) {
    constexpr uint32_t kLargest = 4 * k8k;
    const uint32_t declared = c.cart.nes2 ? c.cart.chrRamSize : 0;
    if (declared <= k8k) return k8k;
    return declared < kLargest ? declared & ~(k1k - 1) : kLargest;
}

bool BoardClocksMidLine(uint32_t mapper) {
    return mapper == 4 || mapper == 64 || mapper == 118 || mapper == 119;
}

void MapPrg8k(Console& c, int window, uint32_t bank) {
    if (window < 3 || window > 7 || Prg8kCount(c) == 0) return;
    SetPrgWindow(c, window, bank & ((c.cart.prgMask * 2 + 1) & 0xFF));
}

void MapPrg16k(Console& c, int window, uint32_t bank) {
    if (window < 3 || window > 6 || Prg8kCount(c) == 0) return;
    const uint32_t n = bank & c.cart.prgMask;
    SetPrgWindow(c, window, n * 2);
    SetPrgWindow(c, window + 1, n * 2 + 1);
}

void MapPrg32k(Console& c, uint32_t bank) {
    if (Prg8kCount(c) == 0) return;
    const uint32_t n = bank & (c.cart.prgMask >> 1);
    for (int i = 0; i < 4; ++i) SetPrgWindow(c, 4 + i, n * 4 + i);
}

uint32_t LastPrg16k(const Console& c) {
    return (c.cart.prgBanks - 1) & c.cart.prgMask;
}

uint32_t LastPrg8k(const Console& c) {
    return (c.cart.prgBanks * 2 - 1) & ((c.cart.prgMask * 2 + 1) & 0xFF);
}

void MapChr1k(Console& c, int page, uint32_t bank) {
    if (Chr1kCount(c) == 0) return;
    SetChrPage(c, page, bank & ((c.cart.chrMask * 8 + 7) & 0xFF));
}

void MapChr2k(Console& c, int page, uint32_t bank) {
    if (Chr1kCount(c) == 0) return;
    const uint32_t n = bank & ((c.cart.chrMask * 4 + 3) & 0xFF);
    for (int i = 0; i < 2; ++i) SetChrPage(c, page + i, n * 2 + i);
}

void MapChr4k(Console& c, int page, uint32_t bank) {
    if (Chr1kCount(c) == 0) return;
    const uint32_t n = bank & ((c.cart.chrMask * 2 + 1) & 0xFF);
    for (int i = 0; i < 4; ++i) SetChrPage(c, page + i, n * 4 + i);
}

void MapChr8k(Console& c, uint32_t bank) {
    if (Chr1kCount(c) == 0) return;
    const uint32_t n = bank & c.cart.chrMask;
    for (int i = 0; i < 8; ++i) SetChrPage(c, i, n * 8 + i);
}

void InstallWriteHandler(Console& c, uint32_t first, uint32_t last, WriteHandler handler) {
    for (uint32_t a = first; a <= last && a < 0x10000; ++a) c.writeHandlers[a] = handler;
}

void InstallReadHandler(Console& c, uint32_t first, uint32_t last, ReadHandler handler) {
    for (uint32_t a = first; a <= last && a < 0x10000; ++a) c.readHandlers[a] = handler;
}

}  // namespace quil
