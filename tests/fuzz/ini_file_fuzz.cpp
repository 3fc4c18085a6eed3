// Any bytes as Quil.ini: parsing, reading every kind of value and writing back must neither crash
// nor change what a second reading sees.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ini_file.h"
#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quil;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    IniFile ini = IniFile::Parse(text);
    const Settings s =
        LoadSettings(ini, {.homeFolder = "/home", .monitorWidth = 640, .monitorHeight = 480});
    const std::optional<WindowRect> rect = LoadWindowRect(ini, "Main");

    const IniFile again = IniFile::Parse(ini.Text());
    for (const std::string& section : ini.SectionNames()) {
        for (const std::string& key : ini.KeyNames(section)) {
            if (ini.GetText(section, key) != again.GetText(section, key)) std::abort();
        }
    }
    if (LoadSettings(again, {.homeFolder = "/home", .monitorWidth = 640, .monitorHeight = 480}) !=
        s)
        std::abort();
    if (LoadWindowRect(again, "Main") != rect) std::abort();

    // Writing the settings back and reading them gives the same records and numbers (text values
    // holding a CR or NUL byte are left out on purpose).
    StoreSettings(s, ini);
    const Settings back =
        LoadSettings(IniFile::Parse(ini.Text()),
                     {.homeFolder = "/home", .monitorWidth = 640, .monitorHeight = 480});
    if (back.options2 != s.options2 || back.input != s.input ||
        back.fullscreenWidth != s.fullscreenWidth || back.fullscreenHeight != s.fullscreenHeight)
        std::abort();
    return 0;
}
