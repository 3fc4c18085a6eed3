#include "shell/rom_opening.h"

#include "core/rom_loader.h"
#include "shell/messages.h"

namespace quil {

bool OpenRom(Console& c, const RomOpening& opening, const std::string& path) {
    RomLoadHost host;
    host.regionSetting = opening.regionSetting;
    host.applyIps = true;
    host.closeRunning = [&opening](Console&) {
        if (opening.closeRunning) opening.closeRunning();
    };
    host.setStatusText = [](int field, const std::string& text) {
        SetStatusText(field, "%s", text.c_str());
    };
    host.start = [&opening](Console&, bool) {
        if (opening.start) opening.start();
    };
    host.loaded = [&opening](const std::string& file, bool) {
        if (opening.loaded) opening.loaded(file);
    };
    return LoadRomFile(c, host, path, true);
}

}  // namespace quil
