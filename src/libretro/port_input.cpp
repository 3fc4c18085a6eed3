#include "libretro/port_input.h"

#include <algorithm>
#include <string>
#include <vector>

#include "shell/language.h"

namespace quil::libretro {

namespace {

// Frame line of the Zapper's picture row 0 (the desktop window shows lines 8-231).
constexpr int kZapperFirstLine = 8;
// The light gun's screen coordinates run from -0x7FFF to 0x7FFF over the shown picture.
constexpr int kGunRange = 0x7FFF;

struct ButtonSpec {
    unsigned id;
    uint8_t bit;
    const char* textKey;
    const char* english;
};

constexpr ButtonSpec kButtons[] = {
    {RETRO_DEVICE_ID_JOYPAD_A, 0x01, "quil.input.buttona", "Button A:"},
    {RETRO_DEVICE_ID_JOYPAD_B, 0x02, "quil.input.buttonb", "Button B:"},
    {RETRO_DEVICE_ID_JOYPAD_SELECT, 0x04, "quil.input.select", "Select:"},
    {RETRO_DEVICE_ID_JOYPAD_START, 0x08, "quil.input.start", "Start:"},
    {RETRO_DEVICE_ID_JOYPAD_UP, 0x10, "quil.input.up", "Up:"},
    {RETRO_DEVICE_ID_JOYPAD_DOWN, 0x20, "quil.input.down", "Down:"},
    {RETRO_DEVICE_ID_JOYPAD_LEFT, 0x40, "quil.input.left", "Left:"},
    {RETRO_DEVICE_ID_JOYPAD_RIGHT, 0x80, "quil.input.right", "Right:"},
};
constexpr ButtonSpec kTurboA = {RETRO_DEVICE_ID_JOYPAD_X, 0x01, "quil.input.turboa", "Turbo A:"};
constexpr ButtonSpec kTurboB = {RETRO_DEVICE_ID_JOYPAD_Y, 0x02, "quil.input.turbob", "Turbo B:"};

// A label of the input dialog ("Button A:", "Bouton A :") as a button name.
std::string ButtonName(const ButtonSpec& b) {
    std::string text = UiText(b.textKey, b.english);
    while (!text.empty() && (text.back() == ':' || text.back() == ' ')) text.pop_back();
    return text;
}

uint8_t JoypadByteOf(PortInput& in, const Frontend& f, unsigned port) {
    auto held = [&](unsigned id) { return f.inputState(port, RETRO_DEVICE_JOYPAD, 0, id) != 0; };
    uint8_t byte = 0;
    for (const ButtonSpec& b : kButtons) {
        if (held(b.id)) byte |= b.bit;
    }
    return WithTurbo(byte, held(kTurboA.id), held(kTurboB.id), in.turbo[port]);
}

// Where the light gun points, in the Zapper's picture coordinates; none off the picture.
std::optional<std::array<int, 2>> GunTarget(const Frontend& f, unsigned port, int firstLine,
                                            int lines) {
    if (f.inputState(port, RETRO_DEVICE_LIGHTGUN, 0, RETRO_DEVICE_ID_LIGHTGUN_IS_OFFSCREEN)) {
        return std::nullopt;
    }
    auto scale = [](int16_t value, int size) {
        const int64_t from = std::clamp<int64_t>(value, -kGunRange, kGunRange) + kGunRange;
        return static_cast<int>(std::min<int64_t>(from * size / (2 * kGunRange), size - 1));
    };
    const auto x = f.inputState(port, RETRO_DEVICE_LIGHTGUN, 0, RETRO_DEVICE_ID_LIGHTGUN_SCREEN_X);
    const auto y = f.inputState(port, RETRO_DEVICE_LIGHTGUN, 0, RETRO_DEVICE_ID_LIGHTGUN_SCREEN_Y);
    const int row = firstLine + scale(y, lines) - kZapperFirstLine;
    return std::array<int, 2>{scale(x, 256), row};
}

uint8_t SampleZapperHook(void* context) {
    const PortInput& in = *static_cast<const PortInput*>(context);
    return ZapperByte(in.zapperTarget, in.zapperTrigger, in.picture, 256 * 4, 32);
}

}  // namespace

void DeclareControllers(const Frontend& f) {
    // The frontend keeps pointers to the names: they live here, looked up again at each call.
    static std::string joypad, zapper;
    joypad = UiText("quil.input.joypad", "Joypad");
    zapper = UiText("quil.input.zapper", "Zapper");
    static retro_controller_description port1[1], port2[2];
    port1[0] = {joypad.c_str(), RETRO_DEVICE_JOYPAD};
    port2[0] = {joypad.c_str(), RETRO_DEVICE_JOYPAD};
    port2[1] = {zapper.c_str(), kDeviceZapper};
    static retro_controller_info ports[] = {{port1, 1}, {port2, 2}, {nullptr, 0}};
    Environment(f, RETRO_ENVIRONMENT_SET_CONTROLLER_INFO, ports);

    static std::vector<std::string> names;
    static std::vector<retro_input_descriptor> descriptors;
    names.clear();
    descriptors.clear();
    for (unsigned port = 0; port < 2; ++port) {
        for (const ButtonSpec& b : kButtons) names.push_back(ButtonName(b));
        names.push_back(ButtonName(kTurboA));
        names.push_back(ButtonName(kTurboB));
    }
    size_t n = 0;
    for (unsigned port = 0; port < 2; ++port) {
        for (const ButtonSpec& b : kButtons) {
            descriptors.push_back({port, RETRO_DEVICE_JOYPAD, 0, b.id, names[n++].c_str()});
        }
        descriptors.push_back({port, RETRO_DEVICE_JOYPAD, 0, kTurboA.id, names[n++].c_str()});
        descriptors.push_back({port, RETRO_DEVICE_JOYPAD, 0, kTurboB.id, names[n++].c_str()});
    }
    descriptors.push_back({0, 0, 0, 0, nullptr});
    Environment(f, RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, descriptors.data());
}

void SetPortDevice(PortInput& in, Console& c, unsigned port, unsigned device) {
    if (port > 1) return;
    const bool taken = device == RETRO_DEVICE_JOYPAD || (port == 1 && device == kDeviceZapper);
    in.device[port] = taken ? device : RETRO_DEVICE_NONE;
    if (port == 1) {
        const bool zapper = in.device[1] == kDeviceZapper;
        c.ports.sampleZapper = zapper ? SampleZapperHook : nullptr;
        c.ports.zapperContext = zapper ? &in : nullptr;
    }
}

void ReadPorts(PortInput& in, const Frontend& f, Console& c, int firstLine, int lines) {
    for (unsigned port = 0; port < 2; ++port) {
        uint8_t byte = 0;
        switch (in.device[port]) {
            case RETRO_DEVICE_JOYPAD:
                byte = JoypadByteOf(in, f, port);
                break;
            case kDeviceZapper:
                in.zapperTarget = GunTarget(f, port, firstLine, lines);
                in.zapperTrigger =
                    f.inputState(port, RETRO_DEVICE_LIGHTGUN, 0, RETRO_DEVICE_ID_LIGHTGUN_TRIGGER);
                byte = SampleZapperHook(&in);
                break;
            default:
                break;
        }
        c.ports.padState[port] = byte;
    }
}

}  // namespace quil::libretro
