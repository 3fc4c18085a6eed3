// The two controller ports as the frontend fills them: a joypad on either (turbo A and B on the
// pad's X and Y), the Zapper on port 2 through the frontend's light gun, or nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/console.h"
#include "input/input_mapping.h"
#include "libretro/frontend.h"

namespace quil::libretro {

inline constexpr unsigned kDeviceZapper = RETRO_DEVICE_SUBCLASS(RETRO_DEVICE_LIGHTGUN, 0);

struct PortInput {
    std::array<unsigned, 2> device{RETRO_DEVICE_JOYPAD, RETRO_DEVICE_JOYPAD};
    std::array<uint8_t, 2> turbo{kTurboStart, kTurboStart};
    // The Zapper as read at the start of the frame; the console samples it at each $4017 read.
    std::optional<std::array<int, 2>> zapperTarget;  // picture coordinates (0-255, 0-223)
    bool zapperTrigger = false;
    const uint8_t* picture = nullptr;  // the 32-bit render buffer the light test looks at
};

// Tells the frontend which devices each port takes and what the buttons do.
void DeclareControllers(const Frontend& f);

// Plugs a device into a port (0 or 1); a device the port does not take leaves it empty. The
// Zapper's sampler is installed on the console when port 2 holds it.
void SetPortDevice(PortInput& in, Console& c, unsigned port, unsigned device);

// Reads both ports for the frame about to run into the console's controller bytes. The light gun
// aims over the picture as shown: its first line is frame line firstLine, and it has lines lines.
void ReadPorts(PortInput& in, const Frontend& f, Console& c, int firstLine, int lines);

}  // namespace quil::libretro
