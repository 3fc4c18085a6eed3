#include "libretro/core_game.h"

#include <algorithm>

#include "core/battery_ram.h"
#include "core/power_up.h"
#include "core/rom_loader.h"
#include "libretro/core_palette.h"
#include "nsf/nsf_screen.h"
#include "shell/language.h"

namespace quil::libretro {

namespace {

constexpr uint32_t kPicturePitch = kPictureWidth * 4;
// Holding Left or Right on the NSF screen changes the song about every 100 ms, as in the
// desktop program's player.
constexpr uint32_t kSongChangeFrames = 6;

int LoaderRegion(RegionOption region) {
    switch (region) {
        case RegionOption::kNtsc:
            return kRegionNtsc;
        case RegionOption::kPal:
            return kRegionPal;
        case RegionOption::kAutomatic:
            break;
    }
    return kRegionAutomatic;
}

// Each sound block as interleaved stereo, both channels alike.
void GatherSound(void* context, const uint8_t* bytes, uint32_t count) {
    CoreGame& g = *static_cast<CoreGame*>(context);
    const auto* samples = reinterpret_cast<const int16_t*>(bytes);
    const uint32_t n = std::min<uint32_t>(count / 2, g.sound.size() / 2 - g.soundFrames);
    int16_t* out = g.sound.data() + 2 * g.soundFrames;
    for (uint32_t i = 0; i < n; ++i) {
        out[2 * i] = samples[i];
        out[2 * i + 1] = samples[i];
    }
    g.soundFrames += n;
}

void PrepareLoop(CoreGame& g) {
    Console& c = *g.console;
    if (!g.playsNsf) PrepareFrameLoop(c, g.loop);
    g.loop.sound = true;
    g.loop.stereo = false;
    g.loop.audio = {GatherSound, &g};
    g.loop.hostPixels = reinterpret_cast<uint8_t*>(g.picture.data());
    g.loop.hostPitch = kPicturePitch;
    g.loop.hostDepth = 32;
    g.ports.picture = g.loop.hostPixels;
}

// The timing model runs from one power-up to the next, so it is taken at a load and a reset.
// This is the one place where a model is chosen; only the scanline model exists so far.
void StartTimingModel(CoreGame& g, const Frontend& f) {
    if (g.options.timing == TimingModel::kCycleAccurate) {
        ShowMessage(
            f,
            UiText("quil.libretro.timing.unavailable",
                   "The cycle-accurate model is not available yet: the scanline model runs"),
            MessageKind::kInfo);
    }
    PrepareLoop(g);
}

int FirstShownLine(const CoreGame& g) {
    return g.options.cropOverscan ? kCroppedLines : 0;
}

int ShownLines(const CoreGame& g) {
    return kPictureHeight - 2 * FirstShownLine(g);
}

void RunNsfFrame(CoreGame& g) {
    Console& c = *g.console;
    NsfPlayFrame(c, g.nsf, g.loop);
    const uint8_t pad = c.ports.padState[0];
    if (!NsfSongButtonHeld(pad)) {
        g.songChangeWait = 0;
    } else if (g.songChangeWait == 0 || --g.songChangeWait == 0) {
        NsfSelectSong(c, g.nsf, pad);
        g.songChangeWait = kSongChangeFrames;
    }
    DrawNsfScreen(g.nsf, HostSurface{g.loop.hostPixels, kPicturePitch});
}

}  // namespace

bool LoadGame(CoreGame& g, const Frontend& f, const std::string& path, const CoreOptions& o) {
    Console& c = *g.console;
    g.options = o;
    InstallPaletteOption(c, f, o.palette);
    std::string said;
    RomLoadHost host;
    host.regionSetting = LoaderRegion(o.region);
    host.setStatusText = [&said](int, const std::string& text) { said = text; };
    host.loadCheats = [&g](Console& console) { AttachCheatList(console, g.cheats); };
    host.loadNsf = [&](Console& console, const std::string& file) {
        return LoadNsf(console, g.nsf, file, [&said](const std::string& text) { said = text; });
    };
    if (!LoadRomFile(c, host, path, true)) {
        ShowMessage(f, said.empty() ? kMissingOrCorruptText : said, MessageKind::kError);
        return false;
    }
    LogLine(f, said, MessageKind::kInfo);
    g.playsNsf = c.cart.nsfMode != 0;
    // The NSF player always runs at the NTSC frame rate.
    c.isPal = !g.playsNsf && c.cart.region == static_cast<uint32_t>(kRegionPal);
    SetPortDevice(g.ports, c, 1, g.ports.device[1]);
    StartTimingModel(g, f);
    return true;
}

void UnloadGame(CoreGame& g) {
    Console& c = *g.console;
    if (g.playsNsf) {
        UnloadNsf(c, g.nsf);
    } else {
        ReleaseCartridge(c, [&g] { ClearCheatList(g.cheats); });
    }
    c.cheats = nullptr;
}

void ResetGame(CoreGame& g, const Frontend& f, const CoreOptions& o) {
    g.options.timing = o.timing;
    if (g.playsNsf) {
        StartSong(*g.console, g.nsf);
    } else {
        PowerUp(*g.console, kReset);
    }
    StartTimingModel(g, f);
}

void RunGameFrame(CoreGame& g, const Frontend& f) {
    Console& c = *g.console;
    f.inputPoll();
    ReadPorts(g.ports, f, c, FirstShownLine(g), ShownLines(g));
    g.soundFrames = 0;
    if (g.playsNsf) {
        RunNsfFrame(g);
    } else {
        RunFrame(c, g.loop);
    }
    const uint32_t* first = g.picture.data() + FirstShownLine(g) * kPictureWidth;
    f.video(first, kPictureWidth, ShownLines(g), kPicturePitch);
    if (g.soundFrames) f.audioBatch(g.sound.data(), g.soundFrames);
}

bool ApplyOptions(CoreGame& g, const Frontend& f, const CoreOptions& o) {
    if (o.palette != g.options.palette) InstallPaletteOption(*g.console, f, o.palette);
    const bool geometry = o.cropOverscan != g.options.cropOverscan;
    // Region and timing model stay as the game was started until the next load or reset.
    const CoreOptions started = g.options;
    g.options = o;
    g.options.region = started.region;
    g.options.timing = started.timing;
    return geometry;
}

retro_game_geometry Geometry(const CoreGame& g) {
    retro_game_geometry geometry{};
    geometry.base_width = kPictureWidth;
    geometry.base_height = static_cast<unsigned>(ShownLines(g));
    geometry.max_width = kPictureWidth;
    geometry.max_height = kPictureHeight;
    geometry.aspect_ratio = 0;  // square pixels, as the desktop window shows them
    return geometry;
}

retro_system_av_info AvInfo(const CoreGame& g) {
    retro_system_av_info info{};
    info.geometry = Geometry(g);
    const bool pal = g.console->isPal;
    info.timing.fps = pal ? kPalFrameRate : kNtscFrameRate;
    info.timing.sample_rate = SamplesPerFrame(pal) * info.timing.fps;
    return info;
}

}  // namespace quil::libretro
