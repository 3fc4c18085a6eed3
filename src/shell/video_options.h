// The two pages of Options > Video without their widgets: the "Display" page's choices, the
// method lists it offers, and the "Emulation" page's palette choice with its checks.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/console.h"
#include "shell/settings.h"

namespace quil {

// The "Display" page.
struct DisplayOptions {
    int windowedScale = 2;  // 1-4: "256x224" ... "1024x896"
    int windowedMethod = 0;
    bool vsyncWindowed = false;
    int fullscreenWidth = 0;
    int fullscreenHeight = 0;
    int fullscreenMethod = 0;
    bool stretchFullscreen = false;
    bool tripleBuffering = false;
    bool fullscreenOnOpen = false;
    bool operator==(const DisplayOptions&) const = default;
};

DisplayOptions DisplayOptionsFrom(const Settings& s);
// Stores the choices in the option word and the full-screen mode; true when the windowed
// scale changed.
bool StoreDisplayOptions(const DisplayOptions& d, Settings& s);

// The "Resolution" list of the windowed display, scale 1-4 in order.
std::vector<std::string> WindowedResolutionNames();
// The "Drawing Method" lists; the list position is the method value.
std::vector<std::string> WindowedMethodNames(int windowedScale);
std::vector<std::string> FullscreenMethodNames(int width, int height);
// The list position that shows a stored method: the method itself, or 0 ("Default") when it
// lies beyond the list.
int MethodListPosition(int method, size_t listSize);
// A display mode as the full-screen list writes it ("%ix%i").
std::string DisplayModeText(int width, int height);
// The message after the windowed scale changed.
std::string WindowedScaleMessage(int scale);

// The "Emulation" page: the palette.
enum class PaletteChoice { kYuv, kRgb, kCustom };
PaletteChoice PaletteChoiceFrom(const Settings& s);
// The "*.pal" files in the palettes folder of the home folder, by name.
std::vector<std::string> PaletteFiles(const std::filesystem::path& home);

inline constexpr const char* kPaletteUnreadable = "Unable to read the file you selected";
inline constexpr const char* kPaletteInvalid = "The file selected is not a valid palette";

// Applies the palette choice: a custom file is read from the palettes folder and installed
// (its name kept in the settings), otherwise the built-in palette the choice names. Returns
// the error text, empty on success; after an error nothing has changed.
std::string ApplyPaletteChoice(Console& c, Settings& s, const std::filesystem::path& home,
                               PaletteChoice choice, const std::string& fileName);

}  // namespace quil
