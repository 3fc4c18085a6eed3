#include "desktop/input/joysticks.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace quil {
namespace {

ControllerGuid ToGuid(const SDL_JoystickGUID& g) {
    ControllerGuid out;
    std::memcpy(out.data(), g.data, out.size());
    return out;
}

}  // namespace

SdlJoysticks::~SdlJoysticks() {
    Stop();
}

bool SdlJoysticks::Start(std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (started_) return true;
    // Background reads: the emulation reads the controllers whatever window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        error = SDL_GetError();
        return false;
    }
    // States are polled; no events pile up in SDL's queue, which nobody drains.
    SDL_JoystickEventState(SDL_IGNORE);
    started_ = true;
    return true;
}

void SdlJoysticks::ClosePort(Port& p) {
    if (p.joystick) SDL_JoystickClose(p.joystick);
    p.joystick = nullptr;
    p.guid = {};
    p.scannedCount = -1;
}

void SdlJoysticks::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) return;
    for (Port& p : ports_) ClosePort(p);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    started_ = false;
}

void SdlJoysticks::Poll() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (started_) SDL_JoystickUpdate();
}

bool SdlJoysticks::Read(int port, const ControllerGuid& guid, ControllerState& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_ || port < 0 || port > 1) return false;
    Port& p = ports_[static_cast<size_t>(port)];
    if (p.joystick && (p.guid != guid || !SDL_JoystickGetAttached(p.joystick))) ClosePort(p);
    if (!p.joystick) {
        const int count = SDL_NumJoysticks();
        if (p.guid == guid && p.scannedCount == count) return false;  // searched already
        for (int i = 0; i < count; ++i) {
            if (ToGuid(SDL_JoystickGetDeviceGUID(i)) != guid) continue;
            p.joystick = SDL_JoystickOpen(i);
            if (p.joystick) break;
        }
        p.guid = guid;
        if (!p.joystick) {
            p.scannedCount = count;
            return false;
        }
    }
    SDL_Joystick* js = p.joystick;
    out = ControllerState{};
    const int axes = std::min(SDL_JoystickNumAxes(js), kControllerAxes);
    for (int i = 0; i < axes; ++i) out.axes[i] = AxisReading(SDL_JoystickGetAxis(js, i));
    const int hats = std::min(SDL_JoystickNumHats(js), kControllerHats);
    for (int i = 0; i < hats; ++i) {
        const Uint8 h = SDL_JoystickGetHat(js, i);
        out.hats[i] =
            HatAngle(h & SDL_HAT_UP, h & SDL_HAT_RIGHT, h & SDL_HAT_DOWN, h & SDL_HAT_LEFT);
    }
    const int buttons = std::min(SDL_JoystickNumButtons(js), kControllerButtons);
    for (int i = 0; i < buttons; ++i) out.buttons[i] = SDL_JoystickGetButton(js, i) ? 0x80 : 0;
    return true;
}

std::vector<ControllerInfo> SdlJoysticks::Enumerate() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<ControllerInfo> list;
    if (!started_) return list;
    SDL_JoystickUpdate();
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_JoystickNameForIndex(i);
        list.push_back({ToGuid(SDL_JoystickGetDeviceGUID(i)), name ? name : ""});
    }
    return list;
}

uint32_t SdlJoysticks::PresenceMask(int port) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (port < 0 || port > 1) return 0;
    SDL_Joystick* js = ports_[static_cast<size_t>(port)].joystick;
    if (!js) return 0;
    uint32_t mask = 0;
    const int axes = std::min(SDL_JoystickNumAxes(js), kControllerAxes);
    for (int i = 0; i < axes; ++i) mask |= PresenceAxisBit(i);
    const int hats = std::min(SDL_JoystickNumHats(js), kControllerHats);
    for (int i = 0; i < hats; ++i) mask |= PresenceHatBit(i);
    return mask;
}

void SdlJoysticks::AttachTo(InputDevices& input) {
    input.pollControllers = [this] { Poll(); };
    input.readController = [this](int port, const ControllerGuid& guid, ControllerState& out) {
        return Read(port, guid, out);
    };
}

}  // namespace quil
