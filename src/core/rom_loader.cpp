#include "core/rom_loader.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

#include "core/battery_ram.h"
#include "core/cartridge.h"
#include "core/power_up.h"

namespace quil {

namespace {

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// No-Intro names carry their regions as one parenthesised group: "(Europe)", "(USA, Europe)".
// A group is PAL when every region in it is a PAL region; one naming USA, Japan or World (or
// anything else) is not. Takes the path in lower case.
bool HasPalRegionGroup(std::string_view lower) {
    static constexpr std::string_view kPalRegions[] = {
        "europe", "australia", "france",      "germany",     "italy",
        "spain",  "sweden",    "netherlands", "scandinavia", "uk"};
    size_t open = lower.find('(');
    while (open != std::string_view::npos) {
        const size_t close = lower.find(')', open);
        if (close == std::string_view::npos) return false;
        std::string_view group = lower.substr(open + 1, close - open - 1);
        bool allPal = !group.empty();
        while (allPal && !group.empty()) {
            const size_t comma = group.find(',');
            std::string_view word = group.substr(0, comma);
            while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
            while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
            allPal = std::find(std::begin(kPalRegions), std::end(kPalRegions), word) !=
                     std::end(kPalRegions);
            group = comma == std::string_view::npos ? std::string_view{} : group.substr(comma + 1);
        }
        if (allPal) return true;
        open = lower.find('(', close);
    }
    return false;
}

void Status(RomLoadHost& host, const std::string& text) {
    if (host.setStatusText) host.setStatusText(0, text);
}

void CloseRunning(Console& c, RomLoadHost& host) {
    if (host.closeRunning) {
        host.closeRunning(c);
        return;
    }
    ReleaseCartridge(c);
}

}  // namespace

uint32_t RegionForPath(const std::string& path, int regionSetting) {
    if (regionSetting == kRegionNtsc || regionSetting == kRegionPal) {
        return static_cast<uint32_t>(regionSetting);
    }
    const std::string lower = Lower(path);
    for (const char* tag : {"(e)", "(f)", "(a)", "(i)", "(g)", "(sw)"}) {
        if (lower.find(tag) != std::string::npos) return kRegionPal;
    }
    return HasPalRegionGroup(lower) ? kRegionPal : kRegionNtsc;
}

bool LoadRomFile(Console& c, RomLoadHost& host, const std::string& path, bool start) {
    if (path.size() < 5) return false;
    CloseRunning(c, host);

    const std::string fileName = FileNameOf(path);
    const size_t dot = fileName.find_last_of('.');
    const std::string extension = dot == std::string::npos ? "" : Lower(fileName.substr(dot));
    const std::string loadedText = "Loaded - [ " + fileName + " ]";

    if (extension == ".nsf") {
        if (!host.loadNsf || !host.loadNsf(c, path)) {
            Status(host, "Error: Failed to load NSF");
            return false;
        }
        c.cart.nsfMode = 1;
        Status(host, loadedText);
        if (host.start) host.start(c, true);
        if (host.loaded) host.loaded(path, true);
        return true;
    }

    c.cart.nsfMode = 0;
    if (extension != ".nes" && extension != ".zip") {
        Status(host, "Error: Unknown file extension");
        return false;
    }
    c.cart.region = RegionForPath(path, host.regionSetting);
    c.cart.romBaseName = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    c.cart.stateFileName = c.cart.romBaseName + ".qst";

    switch (LoadCartridgeImage(c, path, host.applyIps)) {
        case LoadResult::kLoaded:
            // A NES 2.0 header that asks for PAL (or Dendy) timing makes the automatic choice PAL.
            if (host.regionSetting == kRegionAutomatic && c.cart.timingPal) {
                c.cart.region = kRegionPal;
            }
            break;
        case LoadResult::kBoardUnsupported:
            Status(host, "Error: Mapper #" + std::to_string(c.cart.mapperNumber) + " unsupported");
            return false;
        case LoadResult::kMissingOrCorrupt:
            Status(host, kMissingOrCorruptText);
            return false;
    }

    if (host.loadCheats) host.loadCheats(c);
    if (!start) return true;

    PowerUp(c, kPowerUp);
    if (host.start) host.start(c, false);
    Status(host, loadedText);
    if (host.loaded) host.loaded(path, false);
    return true;
}

bool LoadRomFileHeadless(Console& c, const std::string& path, std::FILE* out, int regionSetting,
                         bool applyIps, const std::function<void(Console&)>& loadCheats) {
    RomLoadHost host;
    host.loadCheats = loadCheats;
    host.regionSetting = regionSetting;
    host.applyIps = applyIps;
    host.setStatusText = [out](int, const std::string& text) {
        if (out) std::fprintf(out, "%s\n", text.c_str());
    };
    return LoadRomFile(c, host, path, true);
}

}  // namespace quil
