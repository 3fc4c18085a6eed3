/*
 * Show and TakeFrame share the text and frame count under one mutex, so one thread can set a
 * message while another counts it down.
 */
#include "video/screen_message.h"

namespace quil {

void ScreenMessage::Show(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    text_ = text.substr(0, kMessageMaxLength);
    frames_ = kMessageFrames;
}

bool ScreenMessage::TakeFrame(std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (frames_ <= 0) return false;
    --frames_;
    text = text_;
    return true;
}

int ScreenMessage::framesLeft() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
}

MessageBoxGeometry MessageBoxFor(int bufferWidth, int bufferHeight) {
    const float f = static_cast<float>(bufferHeight) / 240.0f;
    // For a 240-row buffer f is 1 and half is 120, so with width 256 the box spans x from 8 to
    // 248.
    const int half = static_cast<int>(f * 240.0f) / 2;
    const int centre = bufferWidth / 2;
    return {centre - half, static_cast<int>(f * 200.0f), centre + half,
            static_cast<int>(f * 220.0f), static_cast<int>(f * 2.0f)};
}

}  // namespace quil
