#include "nsf/nsf_player.h"

#include <vector>

#include "cheats/rom_patches.h"
#include "core/bus.h"
#include "core/cartridge.h"
#include "cpu/cpu.h"
#include "nsf/nsf_board.h"
#include "ppu/ppu.h"
#include "sound/apu.h"

namespace quil {

namespace {

constexpr uint32_t kFrameEndLines[4] = {65, 130, 195, 260};

// Runs the routine the CPU is in until it returns or has used budget cycles; true when it
// returned.
bool ContinueRoutine(Console& c, uint32_t budget) {
    uint64_t used = 0;
    while (c.cpu.PC != kNsfReturnAddress) {
        if (used >= budget) return false;
        const uint32_t before = static_cast<uint32_t>(c.cpu.cycles);
        StepInstruction(c);
        used += (static_cast<uint32_t>(c.cpu.cycles) - before) >> 16;
    }
    return true;
}

// Calls the routine at address as RunSubroutine does, within budget cycles.
bool CallRoutine(Console& c, uint16_t address, uint32_t budget) {
    // The first instruction runs inside RunSubroutine, which plants the return address.
    const uint32_t before = static_cast<uint32_t>(c.cpu.cycles);
    if (RunSubroutine(c, address, 1)) return true;
    const uint32_t used = (static_cast<uint32_t>(c.cpu.cycles) - before) >> 16;
    return ContinueRoutine(c, budget > used ? budget - used : 0);
}

}  // namespace

bool LoadNsf(Console& c, NsfPlayer& p, const std::string& path, const NsfErrorBox& errorBox) {
    std::vector<uint8_t> bytes;
    if (!ReadNsfFile(path, bytes)) return false;
    return LoadNsfFromMemory(c, p, bytes, errorBox);
}

bool LoadNsfFromMemory(Console& c, NsfPlayer& p, std::span<const uint8_t> bytes,
                       const NsfErrorBox& errorBox) {
    NsfHeader header;
    switch (ParseNsfHeader(bytes, header)) {
        case NsfError::kNone:
            break;
        case NsfError::kWrongRevision:
            if (errorBox) errorBox(kNsfWrongRevisionText);
            return false;
        case NsfError::kNotNsf:
        case NsfError::kUnplayable:
            return false;
    }

    std::vector<uint8_t> image = BuildNsfImage(header, bytes);
    p = NsfPlayer{};
    p.dataSize = static_cast<uint32_t>(image.size());
    InstallNsfCartridge(c, std::move(image), header.initialBanks, header.expansion);
    c.cart.nsfMode = 1;
    c.cart.region = 0;
    c.isPal = false;  // the player always runs at the NTSC frame rate

    // No picture is emulated, but the picture unit's registers stay writable (CHR RAM and
    // nametables mapped) for a tune that touches them.
    ResetPpu(c, kMirrorHorizontal);
    PowerUpApu(c);
    c.ports = ControllerPorts{};
    c.cpu = CpuState{};
    c.cpu.S = 0xFD;
    c.cpu.P = 0x34;

    p.header = std::move(header);
    p.loaded = true;
    p.currentSong = p.header.startingSong - 1u;
    StartSong(c, p);
    return true;
}

void UnloadNsf(Console& c, NsfPlayer& p) {
    UnloadCartridgeImage(c);
    c.cart.saveRam.fill(0);
    c.cart.flags = 0;
    c.cart.prgBanks = 0;
    c.cart.prgMask = 0;
    c.cart.nsfMode = 0;
    c.board.registers.fill(0);
    p = NsfPlayer{};
}

void StartSong(Console& c, NsfPlayer& p) {
    if (!p.loaded) return;
    c.ram.fill(0);
    RemoveRomPatches(c);
    InstallBusHandlers(c, false);
    NsfBoardPowerUp(c);
    ApplyRomPatches(c);

    CpuState& cpu = c.cpu;
    cpu.S = static_cast<uint8_t>(cpu.S - 3);
    cpu.P |= 0x04;
    cpu.cycles = 0;
    cpu.PC = static_cast<uint32_t>(PeekWindow(c, 0xFFFC) | (PeekWindow(c, 0xFFFD) << 8));
    c.apu.state.status = 15;
    cpu.A = static_cast<uint8_t>(p.currentSong);
    cpu.X = 0;  // NTSC

    p.frameCount = 0;
    p.routineRunning = !CallRoutine(c, p.header.initAddress, kNsfInitCycles);
}

void NsfPlayFrame(Console& c, NsfPlayer& p, FrameLoop& loop) {
    if (!p.loaded) return;
    if (p.routineRunning) {
        p.routineRunning = !ContinueRoutine(c, kNsfFrameCycles);
    } else {
        c.cpu.S = 0xFF;
        p.routineRunning = !CallRoutine(c, p.header.playAddress, kNsfFrameCycles);
    }
    p.frameCount += 1;

    if (!loop.sound) return;
    for (int k = 0; k < 4; ++k) {
        const int samples = AudioBlockSamples(false, kFrameEndLines[k]);
        RenderAudioBlock(c, loop.block.data(), samples, false, loop.stereo, p.header.soundChips(),
                         &c.apu.volumes);
        ClockQuarterFrame(c);
        if (k == 0 || k == 2) ClockHalfFrame(c);
        if (loop.audio.queue) {
            const uint32_t bytes = static_cast<uint32_t>(samples) * (loop.stereo ? 4 : 2);
            loop.audio.queue(loop.audio.context,
                             reinterpret_cast<const uint8_t*>(loop.block.data()), bytes);
        }
    }
}

bool NsfSelectSong(Console& c, NsfPlayer& p, uint8_t pad) {
    if (!p.loaded || !NsfSongButtonHeld(pad)) return false;
    const uint32_t last = p.header.totalSongs - 1u;
    if (pad & kPadRight) {
        if (p.currentSong < last) p.currentSong += 1;
    } else if (p.currentSong > 0) {
        p.currentSong -= 1;
    }
    StartSong(c, p);
    return true;
}

}  // namespace quil
