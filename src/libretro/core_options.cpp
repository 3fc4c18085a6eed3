#include "libretro/core_options.h"

#include <array>
#include <cstring>
#include <deque>
#include <vector>

#include "shell/language.h"

namespace quil::libretro {

namespace {

struct ValueSpec {
    const char* value;
    const char* textKey;  // null: the frontend shows its own word (enabled / disabled)
    const char* english;
};

struct OptionSpec {
    const char* key;
    const char* textKey;
    const char* english;
    const char* infoKey;
    const char* infoEnglish;
    std::array<ValueSpec, 3> values;  // ends at the first null value
    const char* defaultValue;
};

constexpr const char* kRegionKey = "quil_region";
constexpr const char* kTimingKey = "quil_timing_model";
constexpr const char* kPaletteKey = "quil_palette";
constexpr const char* kCropKey = "quil_overscan_crop";

const std::array<OptionSpec, 4> kOptions = {{
    {kRegionKey,
     "quil.libretro.region",
     "Region",
     "quil.libretro.region.info",
     "The console's timing, taken when a game is loaded. Automatic runs a game as PAL when its "
     "file name or NES 2.0 header says so.",
     {{{"auto", "quil.libretro.region.auto", "Automatic"},
       {"ntsc", "quil.libretro.region.ntsc", "NTSC"},
       {"pal", "quil.libretro.region.pal", "PAL"}}},
     "auto"},
    {kTimingKey,
     "quil.libretro.timing",
     "Timing model",
     "quil.libretro.timing.info",
     "Scanline runs the console a line at a time; cycle-accurate runs it cycle by cycle, as the "
     "hardware does. Taken when a game is loaded or reset.",
     {{{"scanline", "quil.libretro.timing.scanline", "Scanline"},
       {"cycle", "quil.libretro.timing.cycle", "Cycle-accurate"},
       {nullptr, nullptr, nullptr}}},
     "scanline"},
    {kPaletteKey,
     "quil.video.emulation.paletteframe",
     "Palette",
     "quil.libretro.palette.info",
     "The console's 64 colours. A custom palette is read from quil.pal (64 RGB triples) in the "
     "frontend's system folder.",
     {{{"yuv", "quil.video.emulation.yuvpalette", "YUV (NTSC Generated)"},
       {"rgb", "quil.video.emulation.rgbpalette", "RGB"},
       {"custom", "quil.libretro.palette.custom", "Custom (quil.pal in the system folder)"}}},
     "yuv"},
    {kCropKey,
     "quil.libretro.crop",
     "Crop overscan",
     "quil.libretro.crop.info",
     "Hides the top and bottom 8 lines, which televisions did not show, as Quil's window does "
     "(256 x 224 instead of 256 x 240).",
     {{{"enabled", nullptr, nullptr}, {"disabled", nullptr, nullptr}, {nullptr, nullptr, nullptr}}},
     "enabled"},
}};

// The texts handed to the frontend must outlive the call: they are kept here, looked up in the
// language chosen when the options are declared.
struct DeclaredTexts {
    std::deque<std::string> strings;  // a deque keeps every string where it is
    std::vector<retro_core_option_definition> definitions;
    std::vector<retro_variable> variables;  // the older interface: "Label; a|b|c"

    const char* Keep(std::string text) { return strings.emplace_back(std::move(text)).c_str(); }
};

DeclaredTexts& Texts() {
    static DeclaredTexts texts;
    return texts;
}

void BuildDefinitions(DeclaredTexts& t) {
    t.strings.clear();
    t.definitions.clear();
    t.variables.clear();
    for (const OptionSpec& spec : kOptions) {
        retro_core_option_definition d{};
        d.key = spec.key;
        d.desc = t.Keep(UiText(spec.textKey, spec.english));
        d.info = t.Keep(UiText(spec.infoKey, spec.infoEnglish));
        std::string legacy = std::string(d.desc) + "; " + spec.defaultValue;
        size_t n = 0;
        for (const ValueSpec& v : spec.values) {
            if (!v.value) break;
            d.values[n].value = v.value;
            d.values[n].label = v.textKey ? t.Keep(UiText(v.textKey, v.english)) : nullptr;
            if (std::strcmp(v.value, spec.defaultValue) != 0) legacy += std::string("|") + v.value;
            ++n;
        }
        d.default_value = spec.defaultValue;
        t.definitions.push_back(d);
        t.variables.push_back({spec.key, t.Keep(legacy)});
    }
    t.definitions.push_back(retro_core_option_definition{});
    t.variables.push_back({nullptr, nullptr});
}

// The value the frontend holds for key, or null.
const char* ValueOf(const Frontend& f, const char* key) {
    retro_variable variable{key, nullptr};
    return Environment(f, RETRO_ENVIRONMENT_GET_VARIABLE, &variable) ? variable.value : nullptr;
}

bool Is(const char* value, const char* expected) {
    return value && std::strcmp(value, expected) == 0;
}

}  // namespace

void DeclareCoreOptions(const Frontend& f) {
    DeclaredTexts& t = Texts();
    BuildDefinitions(t);
    unsigned version = 0;
    if (Environment(f, RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION, &version) && version >= 1 &&
        Environment(f, RETRO_ENVIRONMENT_SET_CORE_OPTIONS, t.definitions.data())) {
        return;
    }
    Environment(f, RETRO_ENVIRONMENT_SET_VARIABLES, t.variables.data());
}

CoreOptions ReadCoreOptions(const Frontend& f) {
    CoreOptions o;
    const char* region = ValueOf(f, kRegionKey);
    if (Is(region, "ntsc")) o.region = RegionOption::kNtsc;
    if (Is(region, "pal")) o.region = RegionOption::kPal;
    if (Is(ValueOf(f, kTimingKey), "cycle")) o.timing = TimingModel::kCycleAccurate;
    const char* palette = ValueOf(f, kPaletteKey);
    if (Is(palette, "rgb")) o.palette = PaletteOption::kRgb;
    if (Is(palette, "custom")) o.palette = PaletteOption::kCustom;
    o.cropOverscan = !Is(ValueOf(f, kCropKey), "disabled");
    return o;
}

bool CoreOptionsUpdated(const Frontend& f) {
    bool updated = false;
    return Environment(f, RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &updated) && updated;
}

}  // namespace quil::libretro
