#include "input/input_names.h"

#include "input/input_mapping.h"
#include "input/port_config.h"

namespace quil {

namespace {

enum class Numbered { kNo, kHat, kSlider };

struct ElementText {
    uint16_t element;
    Numbered numbered;  // hats and sliders carry their number in the high bits
    const char* text;   // after "Pov%i " or "Slider%i"
};

constexpr ElementText kElementTexts[] = {
    {kElementXMinus, Numbered::kNo, "X Axis -"},
    {kElementXPlus, Numbered::kNo, "X Axis +"},
    {kElementYUp, Numbered::kNo, "Y Axis +"},
    {kElementYDown, Numbered::kNo, "Y Axis -"},
    {kElementSliderMinus, Numbered::kSlider, " -"},
    {kElementSliderPlus, Numbered::kSlider, " +"},
    {kElementHatLeft, Numbered::kHat, "Left"},
    {kElementHatRight, Numbered::kHat, "Right"},
    {kElementHatUp, Numbered::kHat, "Up"},
    {kElementHatDown, Numbered::kHat, "Down"},
    {kElementRxMinus, Numbered::kNo, "X Rotation -"},
    {kElementRxPlus, Numbered::kNo, "X Rotation +"},
    {kElementRyMinus, Numbered::kNo, "Y Rotation -"},
    {kElementRyPlus, Numbered::kNo, "Y Rotation +"},
    {kElementRzMinus, Numbered::kNo, "Z Rotation -"},
    {kElementRzPlus, Numbered::kNo, "Z Rotation +"},
    {kElementZMinus, Numbered::kNo, "Z Axis -"},
    {kElementZPlus, Numbered::kNo, "Z Axis +"},
};

}  // namespace

std::string ControllerElementName(uint16_t code) {
    const uint16_t element = code & 0xFFF;
    for (const ElementText& e : kElementTexts) {
        if (e.element != element) continue;
        switch (e.numbered) {
            case Numbered::kHat:
                return "Pov" + std::to_string((code >> 13) & 3) + " " + e.text;
            case Numbered::kSlider:
                return "Slider" + std::to_string((code >> 15) & 1) + e.text;
            case Numbered::kNo:
                return e.text;
        }
    }
    return "Button " + std::to_string(element);
}

std::string InputEntryName(uint16_t code, const KeyNameLookup& keyName) {
    if (code & kInputCodeController) return ControllerElementName(code);
    const uint8_t scan = static_cast<uint8_t>(code);
    if (scan == 0 || !keyName) return {};
    return keyName(scan);
}

}  // namespace quil
