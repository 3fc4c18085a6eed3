#include "ppu/ppu.h"

// Placeholder until the picture unit lands: registers read 0 and nothing is drawn.
namespace quil {

void WritePpuRegister(Console&, uint16_t, uint8_t) {}
uint8_t ReadPpuRegister(Console&, uint16_t) {
    return 0;
}
void SetMirroring(Console&, int) {}
void UpdatePatternPixels(Console&, uint32_t, uint8_t) {}
void DecodeChrRom(Console&, uint32_t) {}
void EndScanline(Console&, bool) {}
void ResetPpu(Console&, int) {}
void MapChrPage(Console& c, int page, uint8_t* raw, uint8_t* pixels) {
    c.ppu.pageTable[page] = raw;
    c.ppu.patternPixels[page] = pixels;
}

}  // namespace quil
