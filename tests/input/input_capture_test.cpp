// Capturing an entry: which held input is taken, and when a capture ends.
#include "input/input_capture.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

TEST(InputCapture, TheFirstHeldInputInOrderWinsAndKeepsTheOldHighBits) {
    struct Case {
        const char* what;
        std::vector<uint8_t> keys;
        bool controller;
        std::function<void(ControllerState&)> press;
        uint16_t oldCode;
        std::optional<uint16_t> expected;
    };
    const uint32_t allPresent = 0xFFF;
    const Case cases[] = {
        {"nothing", {}, true, nullptr, 0, std::nullopt},
        {"lowest key", {0x1F, 0x01, 0xCB}, false, nullptr, 0, 0x01},
        {"key keeps bits 13-15, loses 12", {0x1E}, false, nullptr, 0xF000 | 300, 0xE000 | 0x1E},
        {"keyboard before controller",
         {0x1E},
         true,
         [](ControllerState& s) { s.buttons[0] = 0x80; },
         0,
         0x1E},
        {"no controller: nothing",
         {},
         false,
         [](ControllerState& s) { s.buttons[0] = 0x80; },
         0,
         std::nullopt},
        {"lowest button",
         {},
         true,
         [](ControllerState& s) { s.buttons[7] = s.buttons[3] = 0x80; },
         0,
         0x1000 | 3},
        {"button before hat",
         {},
         true,
         [](ControllerState& s) {
             s.buttons[9] = 0x80;
             s.hats[0] = 0;
         },
         0,
         0x1000 | 9},
        {"hat up-right diagonal is up",
         {},
         true,
         [](ControllerState& s) { s.hats[1] = 4500; },
         0x8000,
         0x8000 | 0x1000 | 0x2000 | kElementHatUp},
        {"hat right",
         {},
         true,
         [](ControllerState& s) { s.hats[0] = 4501; },
         0,
         0x1000 | kElementHatRight},
        {"hat down",
         {},
         true,
         [](ControllerState& s) { s.hats[2] = 22500; },
         0,
         0x1000 | 0x4000 | kElementHatDown},
        {"hat left",
         {},
         true,
         [](ControllerState& s) { s.hats[3] = 31499; },
         0,
         0x1000 | 0x6000 | kElementHatLeft},
        {"hat before axis",
         {},
         true,
         [](ControllerState& s) {
             s.axes[kAxisX] = -1000;
             s.hats[0] = 18000;
         },
         0,
         0x1000 | kElementHatDown},
        {"X before Y",
         {},
         true,
         [](ControllerState& s) {
             s.axes[kAxisY] = 500;
             s.axes[kAxisX] = 1;
         },
         0,
         0x1000 | kElementXPlus},
        {"Y up",
         {},
         true,
         [](ControllerState& s) { s.axes[kAxisY] = -3; },
         0,
         0x1000 | kElementYUp},
        {"rotation needs more than 1",
         {},
         true,
         [](ControllerState& s) { s.axes[kAxisRx] = 1; },
         0,
         std::nullopt},
        {"Rz before Z",
         {},
         true,
         [](ControllerState& s) {
             s.axes[kAxisZ] = 900;
             s.axes[kAxisRz] = -900;
         },
         0,
         0x1000 | kElementRzMinus},
        {"slider 1 plus",
         {},
         true,
         [](ControllerState& s) { s.axes[kSlider1] = 40; },
         0,
         0x8000 | 0x1000 | kElementSliderPlus},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        KeyboardState keys{};
        for (uint8_t k : tc.keys) keys[k] = 0x80;
        ControllerState state;
        if (tc.press) tc.press(state);
        const auto found = FindHeldInput(keys, tc.controller ? &state : nullptr, allPresent,
                                         ControllerRest{}, tc.oldCode);
        EXPECT_EQ(found, tc.expected);
    }
}

TEST(InputCapture, AbsentHatsAndAxesRestingAtOneEndAreNotTaken) {
    KeyboardState keys{};
    ControllerState state;
    state.hats[2] = 0;  // reported up, but the controller has no third hat
    EXPECT_EQ(FindHeldInput(keys, &state, PresenceHatBit(0), {}, 0), std::nullopt);

    // A trigger resting fully pressed (as many game pads report them) is not an answer...
    ControllerState resting;
    resting.axes[kAxisZ] = -1000;
    const ControllerRest rest = RestOf(resting);
    EXPECT_EQ(FindHeldInput(keys, &resting, 0, rest, 0), std::nullopt);
    // ...pulling it to the other side is.
    ControllerState pulled = resting;
    pulled.axes[kAxisZ] = 1000;
    EXPECT_EQ(FindHeldInput(keys, &pulled, 0, rest, 0), 0x1000 | kElementZPlus);
}

TEST(InputCapture, SingleRowAndTimeOut) {
    const std::optional<uint16_t> none;
    const std::optional<uint16_t> a = 30;
    const std::optional<uint16_t> b = 48;
    struct Step {
        int64_t at;
        std::optional<uint16_t> held;
        CaptureStatus status;
    };
    struct Case {
        const char* what;
        CaptureMode mode;
        std::vector<Step> steps;
        uint16_t found;
    } cases[] = {
        {"single takes the first press at once",
         CaptureMode::kSingle,
         {{0, none, CaptureStatus::kWaiting}, {3000, a, CaptureStatus::kDone}},
         30},
        {"row waits for the release and takes the last input",
         CaptureMode::kRow,
         {{0, none, CaptureStatus::kWaiting},
          {100, a, CaptureStatus::kHolding},
          {102, b, CaptureStatus::kHolding},
          {104, none, CaptureStatus::kDone}},
         48},
        {"a key held past ten seconds still counts",
         CaptureMode::kRow,
         {{9000, a, CaptureStatus::kHolding},
          {12000, a, CaptureStatus::kHolding},
          {12002, none, CaptureStatus::kDone}},
         30},
        {"ten seconds of nothing time out",
         CaptureMode::kRow,
         {{9999, none, CaptureStatus::kWaiting},
          {10000, none, CaptureStatus::kTimedOut},
          {10002, a, CaptureStatus::kTimedOut}},
         0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        InputCapture capture = StartCapture(tc.mode, 0);
        for (const Step& s : tc.steps) {
            EXPECT_EQ(StepCapture(capture, s.at, s.held), s.status) << "at " << s.at;
        }
        EXPECT_EQ(capture.found, tc.found);
    }
}

TEST(InputCapture, TitleCountsDownInWholeSecondsEveryHalfSecond) {
    InputCapture capture = StartCapture(CaptureMode::kSingle, 1000);
    const struct {
        int64_t at;
        std::optional<int> seconds;
    } steps[] = {
        {1000, 10}, {1002, std::nullopt}, {1499, std::nullopt}, {1500, 9}, {2000, 9}, {2600, 8},
        {9000, 2},  {10500, 1},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(CaptureTitleDue(capture, s.at), s.seconds) << "at " << s.at;
    }
}

}  // namespace
}  // namespace quil
