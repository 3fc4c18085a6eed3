#include "support/ppu_harness.h"

#include "core/bus.h"
#include "ppu/ppu.h"
#include "ppu/renderer.h"

namespace quil::test {

PpuHarness::PpuHarness(int mirroring)
    : console(std::make_unique<Console>()), chrRam(0x2000), chrPixels(0x8000), prg(0x2000) {
    Console& con = *console;
    InstallBusHandlers(con, true);
    prg[0x1FFA] = kNmiVector & 0xFF;
    prg[0x1FFB] = kNmiVector >> 8;
    con.bankTable[7] = prg.data();
    ResetPpu(con, mirroring);
    con.ppu.hasChrRom = false;
    for (int page = 0; page < 8; ++page) {
        MapChrPage(con, page, chrRam.data() + page * 0x400, chrPixels.data() + page * 0x1000);
    }
    con.cpu.S = 0xFD;
}

void Write(Console& c, uint16_t address, uint8_t value) {
    WriteBus(c, address, value);
}

uint8_t Read(Console& c, uint16_t address) {
    return ReadBus(c, address);
}

void SetVideoAddress(Console& c, uint16_t address) {
    Read(c, 0x2002);
    Write(c, 0x2006, static_cast<uint8_t>(address >> 8));
    Write(c, 0x2006, static_cast<uint8_t>(address));
}

void WriteVideo(Console& c, uint16_t address, std::initializer_list<uint8_t> bytes) {
    SetVideoAddress(c, address);
    for (uint8_t b : bytes) Write(c, 0x2007, b);
}

void FillVideo(Console& c, uint16_t address, uint32_t count, uint8_t value) {
    SetVideoAddress(c, address);
    for (uint32_t i = 0; i < count; ++i) Write(c, 0x2007, value);
}

void DefineTile(Console& c, uint32_t tile, const std::array<const char*, 8>& rows) {
    uint8_t planes[16] = {};
    for (int r = 0; r < 8; ++r) {
        for (int col = 0; col < 8; ++col) {
            const int v = rows[r][col] - '0';
            if (v & 1) planes[r] |= static_cast<uint8_t>(0x80 >> col);
            if (v & 2) planes[r + 8] |= static_cast<uint8_t>(0x80 >> col);
        }
    }
    SetVideoAddress(c, static_cast<uint16_t>(tile * 16));
    const uint8_t control = c.ppu.state.control;
    Write(c, 0x2000, control & ~0x04);
    for (uint8_t b : planes) Write(c, 0x2007, b);
    Write(c, 0x2000, control);
}

void SolidTile(Console& c, uint32_t tile, uint8_t pixel) {
    const char* row = pixel == 0   ? "00000000"
                      : pixel == 1 ? "11111111"
                      : pixel == 2 ? "22222222"
                                   : "33333333";
    DefineTile(c, tile, {row, row, row, row, row, row, row, row});
}

void SetScroll(Console& c, uint8_t control, uint8_t x, uint8_t y) {
    Read(c, 0x2002);
    Write(c, 0x2000, control);
    Write(c, 0x2005, x);
    Write(c, 0x2005, y);
}

void StartFrame(Console& c) {
    c.ppu.state.renderAddress = c.ppu.state.latchAddress;
}

void SetSprite(Console& c, int index, uint8_t y, uint8_t tile, uint8_t attributes, uint8_t x) {
    Write(c, 0x2003, static_cast<uint8_t>(index * 4));
    Write(c, 0x2004, y);
    Write(c, 0x2004, tile);
    Write(c, 0x2004, attributes);
    Write(c, 0x2004, x);
}

void HideSprites(Console& c) {
    c.ppu.state.oam.fill(0xFF);
}

void RenderLine(Console& c, uint32_t line) {
    uint8_t unused[256 * 4];
    c.ppu.state.scanline = line;
    RenderScanline(c, unused, 0);  // depth 0: the frame buffer keeps palette RAM indices
}

void RenderLines(Console& c, uint32_t last) {
    for (uint32_t line = 0; line <= last; ++line) RenderLine(c, line);
}

const std::array<uint8_t, 256>& FrameRow(Console& c, uint32_t line) {
    return c.ppu.frameBuffer[line];
}

std::string RowText(Console& c, uint32_t line, uint32_t first, uint32_t count) {
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    std::string text;
    for (uint32_t x = first; x < first + count && x < 256; ++x) {
        text += kDigits[c.ppu.frameBuffer[line][x] & 31];
    }
    return text;
}

bool TakeNmi(Console& c) {
    const bool taken = (c.cpu.PC & 0xFFFF) == kNmiVector;
    c.cpu.PC = 0;
    c.cpu.S = 0xFD;
    return taken;
}

}  // namespace quil::test
