#include "input/input_names.h"

#include "input/input_mapping.h"
#include "input/port_config.h"

namespace quil {

std::string ControllerElementName(uint16_t code) {
    const uint16_t element = code & 0xFFF;
    const std::string hat = std::to_string((code >> 13) & 3);
    const std::string slider = std::to_string((code >> 15) & 1);
    switch (element) {
        case kElementXMinus:
            return "X Axis -";
        case kElementXPlus:
            return "X Axis +";
        case kElementYUp:
            return "Y Axis +";
        case kElementYDown:
            return "Y Axis -";
        case kElementSliderMinus:
            return "Slider" + slider + " -";
        case kElementSliderPlus:
            return "Slider" + slider + " +";
        case kElementHatLeft:
            return "Pov" + hat + " Left";
        case kElementHatRight:
            return "Pov" + hat + " Right";
        case kElementHatUp:
            return "Pov" + hat + " Up";
        case kElementHatDown:
            return "Pov" + hat + " Down";
        case kElementRxMinus:
            return "X Rotation -";
        case kElementRxPlus:
            return "X Rotation +";
        case kElementRyMinus:
            return "Y Rotation -";
        case kElementRyPlus:
            return "Y Rotation +";
        case kElementRzMinus:
            return "Z Rotation -";
        case kElementRzPlus:
            return "Z Rotation +";
        case kElementZMinus:
            return "Z Axis -";
        case kElementZPlus:
            return "Z Axis +";
        default:
            return "Button " + std::to_string(element);
    }
}

std::string InputEntryName(uint16_t code, const KeyNameLookup& keyName) {
    if (code & kInputCodeController) return ControllerElementName(code);
    const uint8_t scan = static_cast<uint8_t>(code);
    if (scan == 0 || !keyName) return {};
    return keyName(scan);
}

}  // namespace quil
