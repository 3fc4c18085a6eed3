#include "shell/video_options.h"

#include <algorithm>
#include <cstdio>

#include "ppu/palette.h"
#include "video/drawing_methods.h"

namespace quil {

namespace {

// The desktop draws in 32-bit colour.
constexpr bool kColour32 = true;
constexpr int kPaletteBytes = 192;

}  // namespace

DisplayOptions DisplayOptionsFrom(const Settings& s) {
    DisplayOptions d;
    d.windowedScale = static_cast<int>(OptionField(s.options2, kOptionWindowedSize)) + 1;
    d.windowedMethod = static_cast<int>(OptionField(s.options2, kOptionWindowedMethod));
    d.vsyncWindowed = (s.options2 & kOptionVsyncWindowed) != 0;
    d.fullscreenWidth = s.fullscreenWidth;
    d.fullscreenHeight = s.fullscreenHeight;
    d.fullscreenMethod = static_cast<int>(OptionField(s.options2, kOptionFullscreenMethod));
    d.stretchFullscreen = (s.options2 & kOptionStretchFullscreen) != 0;
    d.tripleBuffering = (s.options2 & kOptionTripleBuffering) != 0;
    d.fullscreenOnOpen = (s.options2 & kOptionFullscreenOnOpen) != 0;
    return d;
}

bool StoreDisplayOptions(const DisplayOptions& d, Settings& s) {
    const int scale = std::clamp(d.windowedScale, 1, static_cast<int>(kMaxWindowedSize) + 1);
    const bool scaleChanged =
        static_cast<int>(OptionField(s.options2, kOptionWindowedSize)) + 1 != scale;
    const auto method = [](int m) {
        return static_cast<uint32_t>(std::clamp(m, 0, static_cast<int>(kMaxDrawingMethod)));
    };
    uint32_t o = s.options2;
    o = WithOptionField(o, kOptionWindowedSize, static_cast<uint32_t>(scale - 1));
    o = WithOptionField(o, kOptionWindowedMethod, method(d.windowedMethod));
    o = WithOptionField(o, kOptionFullscreenMethod, method(d.fullscreenMethod));
    o = WithOption(o, kOptionVsyncWindowed, d.vsyncWindowed);
    o = WithOption(o, kOptionStretchFullscreen, d.stretchFullscreen);
    o = WithOption(o, kOptionTripleBuffering, d.tripleBuffering);
    o = WithOption(o, kOptionFullscreenOnOpen, d.fullscreenOnOpen);
    s.options2 = o;
    if (d.fullscreenWidth > 0 && d.fullscreenHeight > 0) {
        s.fullscreenWidth = d.fullscreenWidth;
        s.fullscreenHeight = d.fullscreenHeight;
    }
    return scaleChanged;
}

std::vector<std::string> WindowedResolutionNames() {
    return {"256x224", "512x448", "768x672", "1024x896"};
}

std::vector<std::string> WindowedMethodNames(int windowedScale) {
    return WindowedDrawingMethods(windowedScale, kColour32);
}

std::vector<std::string> FullscreenMethodNames(int width, int height) {
    return FullscreenDrawingMethods(width, height, kColour32);
}

int MethodListPosition(int method, size_t listSize) {
    return method >= 0 && static_cast<size_t>(method) < listSize ? method : 0;
}

std::string DisplayModeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string WindowedScaleMessage(int scale) {
    return "Direct Draw: " + std::to_string(scale) + "x windowed mode";
}

PaletteChoice PaletteChoiceFrom(const Settings& s) {
    if (s.customPalette) return PaletteChoice::kCustom;
    return (s.options2 & kOptionRgbPalette) ? PaletteChoice::kRgb : PaletteChoice::kYuv;
}

std::vector<std::string> PaletteFiles(const std::filesystem::path& home) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(home / "palettes", ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        std::string ext = p.extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        if (ext == ".pal" && it->is_regular_file(ec)) names.push_back(p.filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ApplyPaletteChoice(Console& c, Settings& s, const std::filesystem::path& home,
                               PaletteChoice choice, const std::string& fileName) {
    if (choice == PaletteChoice::kCustom) {
        const auto path = CustomPaletteFile(home, fileName);
        std::FILE* f = path ? std::fopen(path->c_str(), "rb") : nullptr;
        if (!f) return kPaletteUnreadable;
        // Checked before anything is installed, so a short file leaves the palette as it was.
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::rewind(f);
        if (size < kPaletteBytes) {
            std::fclose(f);
            return kPaletteInvalid;
        }
        if (!LoadPaletteFile(c, f)) return kPaletteInvalid;
        s.customPalette = true;
        s.paletteName = fileName;
        return {};
    }
    s.customPalette = false;
    s.options2 = WithOption(s.options2, kOptionRgbPalette, choice == PaletteChoice::kRgb);
    InstallPalette(c, choice == PaletteChoice::kRgb);
    return {};
}

}  // namespace quil
