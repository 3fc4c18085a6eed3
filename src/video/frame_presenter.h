// The emulation thread's side of the display: the 256x240 render buffer the renderer writes
// host rows into, and PresentFrame, which at the end of each frame serves a screenshot request,
// passes the full-screen message, runs the drawing method into the back slot of the frame
// exchange (the filter buffer) and publishes it for the window.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/console.h"
#include "core/frame_loop.h"
#include "video/filter_blit.h"
#include "video/frame_exchange.h"
#include "video/screen_message.h"

namespace quil {

inline constexpr int kRenderDepth = 32;
inline constexpr uint32_t kRenderPitch = 256 * 4;

// Draws frame buffer lines [first, first + count) of NES colour indices into the same lines of
// a 256 x 240 32-bit render buffer through the master palette: the picture host rows would
// have held.
void DrawColourIndices(const Console& c, int first, int count, uint32_t* renderBuffer);

class FramePresenter {
public:
    FramePresenter();

    // The render buffer (0x00RRGGBB, 256 x 240); its picture survives between frames.
    const uint8_t* renderPixels() const { return reinterpret_cast<const uint8_t*>(render_.data()); }
    uint8_t* renderPixels() { return reinterpret_cast<uint8_t*>(render_.data()); }

    // Points the frame loop at the render buffer, or at nothing when the current method draws
    // from NES colour indices (methods 4-6, whose NTSC state is built here, off the frame
    // path). Call before each run of the thread and whenever the method or the mode changes
    // (with the emulation lock held). A loop attached with hostRowsOnly always gets host rows
    // (a picture drawn straight into the render buffer); the NTSC methods then draw as
    // "Default".
    void AttachTo(FrameLoop& loop, bool hostRowsOnly = false);

    // What the window tells the presenter; set from the user-interface thread.
    std::atomic<bool> fullscreen{false};
    std::atomic<int> windowedMethod{0};
    std::atomic<int> fullscreenMethod{0};
    // The picture's size on screen in device pixels (the back buffer the methods scale for).
    std::atomic<int> backWidth{512};
    std::atomic<int> backHeight{448};
    // Something (an AVI capture) reads the render buffer's picture after every frame: it is
    // drawn from the colour indices even when the method does not need it.
    std::atomic<bool> hostPictureWanted{false};
    // Set by the emulation thread while it plays the game backwards: the display shows the
    // rewind indicator over the picture.
    std::atomic<bool> rewinding{false};
    int currentMethod() const;

    // Where screenshots go (set while no frame runs).
    std::filesystem::path screenshotFolder;
    // Called on the emulation thread after each published frame.
    std::function<void()> frameReady;
    // Status text of a screenshot (status field 0); default: SetStatusText.
    std::function<void(const std::string&)> screenshotStatus;

    // End of a frame, on the emulation thread: screenshot (when asked), message, method,
    // publish. A frame drawn as NES colour indices has its host picture (for a screenshot, or
    // a method that reads host pixels) made from them through the master palette.
    void PresentFrame(const Console& c, bool screenshotRequested);
    // The render buffer with the last frame's visible lines in it (drawn from the colour
    // indices when the loop leaves those), for a thumbnail; same threads as PresentFrame.
    const uint32_t* CurrentPicture(const Console& c);
    // No game: the window shows black until the next frame.
    void ClearAndPresent();

    FrameExchange& exchange() { return exchange_; }
    ScreenMessage& message() { return message_; }

private:
    std::array<uint32_t, 256 * 240> render_{};
    FrameExchange exchange_;
    ScreenMessage message_;
    FilterBlit blit_;
    // The attached loop leaves NES colour indices in the frame buffer instead of host rows.
    bool framesAsIndices_ = false;
};

}  // namespace quil
