// Game controllers through SDL's joystick interface. A port names its controller by SDL's
// joystick GUID (stored as the port's 16-byte controller GUID). Controllers plugged in while
// the program runs are found at the next poll.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "input/input_devices.h"
#include "input/input_mapping.h"

struct _SDL_Joystick;

namespace quil {

struct ControllerInfo {
    ControllerGuid guid{};
    std::string name;
};

class SdlJoysticks {
public:
    SdlJoysticks() = default;
    ~SdlJoysticks();
    SdlJoysticks(const SdlJoysticks&) = delete;
    SdlJoysticks& operator=(const SdlJoysticks&) = delete;

    // Starts SDL's joystick support; false (with the reason in error) when it cannot, and then
    // the ports work with the keyboard alone.
    bool Start(std::string& error);
    void Stop();

    // Once a frame, on the emulation thread: notices controllers coming and going and reads
    // the devices.
    void Poll();
    // The state of the port's controller; false when no attached controller has that GUID.
    bool Read(int port, const ControllerGuid& guid, ControllerState& out);
    // The attached controllers, for the input configuration.
    std::vector<ControllerInfo> Enumerate();
    // The presence mask of a port's open controller (0 when none).
    uint32_t PresenceMask(int port);

    // Plugs Poll and Read into the input devices.
    void AttachTo(InputDevices& input);

private:
    struct Port {
        _SDL_Joystick* joystick = nullptr;
        ControllerGuid guid{};
        int scannedCount = -1;  // device count at the last failed search
    };
    void ClosePort(Port& p);

    std::mutex mutex_;
    bool started_ = false;
    std::array<Port, 2> ports_;
};

}  // namespace quil
