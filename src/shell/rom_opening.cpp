#include "shell/rom_opening.h"

#include "core/rom_loader.h"
#include "shell/messages.h"

namespace quil {

bool OpenRom(Console& c, const RomOpening& opening, const std::string& path, bool start) {
    RomLoadHost host;
    host.regionSetting = opening.regionSetting;
    host.applyIps = true;
    host.closeRunning = [&opening](Console&) {
        if (opening.closeRunning) opening.closeRunning();
    };
    host.setStatusText = [](int field, const std::string& text) {
        SetStatusText(field, "%s", text.c_str());
    };
    host.loadCheats = opening.loadCheats;
    host.loadNsf = opening.loadNsf;
    host.start = [&opening](Console&, bool nsf) {
        if (opening.start) opening.start(nsf);
    };
    host.loaded = [&opening](const std::string& file, bool nsf) {
        if (opening.loaded) opening.loaded(file, nsf);
    };
    return LoadRomFile(c, host, path, start);
}

}  // namespace quil
