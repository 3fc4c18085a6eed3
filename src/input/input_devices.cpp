#include "input/input_devices.h"

#include "shell/messages.h"

namespace quil {
namespace {

uint64_t Pack(int low, int high) {
    return static_cast<uint32_t>(low) | static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32;
}
int Low(uint64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}
int High(uint64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v >> 32));
}

bool HasGuid(const PortConfig& p) {
    for (uint8_t b : p.controllerGuid) {
        if (b) return true;
    }
    return false;
}

uint8_t SampleZapperHook(void* context) {
    return static_cast<InputDevices*>(context)->SampleZapper();
}

}  // namespace

InputDevices::InputDevices() {
    for (auto& k : keys_) k.store(0, std::memory_order_relaxed);
}

void InputDevices::SetKey(uint8_t scanCode, bool held) {
    if (scanCode) keys_[scanCode].store(held ? 0x80 : 0, std::memory_order_relaxed);
}

void InputDevices::ReleaseAllKeys() {
    for (auto& k : keys_) k.store(0, std::memory_order_relaxed);
}

KeyboardState InputDevices::Keyboard() const {
    KeyboardState state;
    for (size_t i = 0; i < state.size(); ++i) state[i] = keys_[i].load(std::memory_order_relaxed);
    return state;
}

void InputDevices::SetCursor(int x, int y, int pictureWidth, int pictureHeight) {
    cursor_.store(Pack(x, y), std::memory_order_relaxed);
    picture_.store(Pack(pictureWidth, pictureHeight), std::memory_order_relaxed);
}

void InputDevices::SetCursorOutside() {
    picture_.store(0, std::memory_order_relaxed);
}

void InputDevices::SetTrigger(bool pulled) {
    trigger_.store(pulled, std::memory_order_relaxed);
}

void InputDevices::Configure(const std::array<PortConfig, 2>& ports) {
    ports_ = ports;
    turbo_ = {kTurboStart, kTurboStart};
    controllerSeen_ = {};
}

void InputDevices::SetRenderBuffer(const uint8_t* pixels, uint32_t pitch, int depth) {
    renderPixels_ = pixels;
    renderPitch_ = pitch;
    renderDepth_ = depth;
}

uint8_t InputDevices::SampleZapper() {
    const uint64_t picture = picture_.load(std::memory_order_relaxed);
    const uint64_t cursor = cursor_.load(std::memory_order_relaxed);
    const auto target = ZapperTarget(Low(cursor), High(cursor), Low(picture), High(picture));
    return ZapperByte(target, trigger_.load(std::memory_order_relaxed), renderPixels_, renderPitch_,
                      renderDepth_);
}

uint8_t InputDevices::ReadInputDevice(int port) {
    const PortConfig& config = ports_[port];
    switch (config.deviceType) {
        case kDeviceJoypad: {
            ControllerState controller;
            bool attached = false;
            if (HasGuid(config) && readController) {
                attached = readController(port, config.controllerGuid, controller);
                // Said once when a controller in use goes away; the keys keep working.
                if (controllerSeen_[port] && !attached) {
                    ShowMessage("DirectInput: Joypad %i unavailable", port);
                }
                controllerSeen_[port] = attached;
            }
            return JoypadByte(config, Keyboard(), attached ? &controller : nullptr, turbo_[port]);
        }
        case kDeviceZapper:
            return port == 1 ? SampleZapper() : 0;
        default:
            return 0;
    }
}

void InputDevices::ReadPads(Console& c) {
    if (pollControllers) pollControllers();
    c.ports.padState[0] = ReadInputDevice(0);
    c.ports.padState[1] = ReadInputDevice(1);
}

void InputDevices::AttachZapper(Console& c) {
    if (ports_[1].deviceType == kDeviceZapper) {
        c.ports.sampleZapper = SampleZapperHook;
        c.ports.zapperContext = this;
    } else {
        c.ports.sampleZapper = nullptr;
        c.ports.zapperContext = nullptr;
    }
}

}  // namespace quil
