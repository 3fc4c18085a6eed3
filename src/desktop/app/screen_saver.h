// Keeps the screen saver from starting while the program runs, through the desktop's
// org.freedesktop.ScreenSaver service on the session bus. Without a session bus or the service
// (a bare X server) there is nothing to do.
#pragma once

#include <cstdint>

namespace quil {

class ScreenSaverInhibitor {
public:
    ScreenSaverInhibitor() = default;
    ~ScreenSaverInhibitor() { Release(); }
    ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
    ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

    // True when the service took the request.
    bool Inhibit();
    // Lets the screen saver run again.
    void Release();
    bool active() const { return active_; }

private:
    bool active_ = false;
    uint32_t cookie_ = 0;
};

}  // namespace quil
