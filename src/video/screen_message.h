// The full-screen message: the last text given to ShowMessage while in full screen, shown over
// the picture for 125 presented frames (about two seconds).
#pragma once

#include <mutex>
#include <string>

namespace quil {

inline constexpr int kMessageFrames = 125;
inline constexpr size_t kMessageMaxLength = 255;

class ScreenMessage {
public:
    // A new text (cut to 255 characters) replaces the old one and restarts the count.
    void Show(const std::string& text);
    // Called once per presented frame: true and the text while the count is above 0, and the
    // count goes down by one.
    bool TakeFrame(std::string& text);
    int framesLeft();

private:
    std::mutex mutex_;
    std::string text_;
    int frames_ = 0;
};

// The message box over the 256x240 render buffer: (8, 200)-(248, 220), a border of 2, scaled by
// f = buffer height / 240 for a taller buffer.
struct MessageBoxGeometry {
    int left, top, right, bottom, border;
};
MessageBoxGeometry MessageBoxFor(int bufferWidth, int bufferHeight);
inline constexpr uint32_t kMessageOuterColour = 0x28485E;  // red 40, green 72, blue 94
inline constexpr uint32_t kMessageInnerColour = 0x40769A;  // red 64, green 118, blue 154
inline constexpr int kMessageAlpha = 218;                  // of 255

}  // namespace quil
