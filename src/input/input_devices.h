// The host's input as the emulation thread reads it: the keyboard state kept up to date by the
// window's key events, the mouse for the Zapper, and the game controllers behind a reader the
// desktop side plugs in. The window writes, the emulation thread reads; every shared value is
// atomic or swapped under the emulation lock, so neither waits for the other.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "core/console.h"
#include "input/input_mapping.h"
#include "input/port_config.h"

namespace quil {

using ControllerGuid = std::array<uint8_t, 16>;

// Reads the controller with the given GUID for a port; false when none is attached.
using ControllerReader =
    std::function<bool(int port, const ControllerGuid& guid, ControllerState& out)>;

class InputDevices {
public:
    InputDevices();

    // User-interface thread: keys by scan code, released all at once when the window loses focus
    // (a key released elsewhere is never seen).
    void SetKey(uint8_t scanCode, bool held);
    void ReleaseAllKeys();
    KeyboardState Keyboard() const;
    // The cursor relative to the picture's top-left corner on screen and the picture's size
    // there; outside = the cursor is not over the picture's window.
    void SetCursor(int x, int y, int pictureWidth, int pictureHeight);
    void SetCursorOutside();
    void SetTrigger(bool pulled);

    // The port mappings; changed only while no frame runs (emulation lock or thread stopped).
    void Configure(const std::array<PortConfig, 2>& ports);
    const PortConfig& port(int index) const { return ports_[index]; }

    // Game controllers: pollControllers runs once a frame before the ports are read (hot-plug
    // and the device state); readController reads one. Both run on the emulation thread.
    std::function<void()> pollControllers;
    ControllerReader readController;

    // Emulation thread. The render buffer the frame is being drawn into (for the light test).
    void SetRenderBuffer(const uint8_t* pixels, uint32_t pitch, int depth);
    // The byte of a port for this frame (0 for a disconnected port).
    uint8_t ReadInputDevice(int port);
    // Frame end: both controller bytes into the console.
    void ReadPads(Console& c);
    // Installs (or removes) the Zapper sampler on the console's port 2 to match the mapping.
    void AttachZapper(Console& c);
    uint8_t SampleZapper();

private:
    std::array<std::atomic<uint8_t>, 256> keys_;
    std::atomic<uint64_t> cursor_{0};   // x in the low 32 bits, y in the high
    std::atomic<uint64_t> picture_{0};  // width low, height high; 0 = outside
    std::atomic<bool> trigger_{false};
    std::array<PortConfig, 2> ports_;
    std::array<uint8_t, 2> turbo_{kTurboStart, kTurboStart};
    std::array<bool, 2> controllerSeen_{};
    const uint8_t* renderPixels_ = nullptr;
    uint32_t renderPitch_ = 0;
    int renderDepth_ = 0;
};

}  // namespace quil
