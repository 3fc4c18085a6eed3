/*
 * Publish stamps the back slot with the next serial and trades it for the ready slot; Front trades
 * ready for front only when fresh, so each side holds a slot the other never touches.
 */
#include "video/frame_exchange.h"

#include <utility>

namespace quil {

void FrameSlot::Resize(int w, int h) {
    width = w;
    height = h;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (pixels.size() < n) pixels.resize(n);
}

void FrameExchange::Publish() {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_[back_].serial = ++serial_;
    std::swap(back_, ready_);
    fresh_ = true;
}

const FrameSlot* FrameExchange::Front() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fresh_) {
        std::swap(front_, ready_);
        fresh_ = false;
        hasFront_ = true;
    }
    // After Clear this stays null until a newly published frame is taken.
    return hasFront_ ? &slots_[front_] : nullptr;
}

bool FrameExchange::HasNewFrame() {
    std::lock_guard<std::mutex> lock(mutex_);
    return fresh_;
}

void FrameExchange::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    fresh_ = false;
    hasFront_ = false;
}

}  // namespace quil
