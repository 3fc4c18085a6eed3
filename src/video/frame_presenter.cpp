#include "video/frame_presenter.h"

#include <algorithm>

#include "shell/messages.h"
#include "video/bmp_writer.h"
#include "video/drawing_methods.h"

namespace quil {

void DrawColourIndices(const Console& c, int first, int count, uint32_t* renderBuffer) {
    const auto& palette = c.ppu.masterPalette;
    for (int y = first; y < first + count && y < kRenderHeight; ++y) {
        const uint8_t* in = c.ppu.frameBuffer[static_cast<size_t>(y)].data();
        uint32_t* out = renderBuffer + y * kRenderWidth;
        for (int x = 0; x < kRenderWidth; ++x) out[x] = palette[in[x] & 63];
    }
}

FramePresenter::FramePresenter() {
    screenshotStatus = [](const std::string& text) { SetStatusText(0, "%s", text.c_str()); };
}

int FramePresenter::currentMethod() const {
    return KnownDrawingMethod(fullscreen.load() ? fullscreenMethod.load() : windowedMethod.load());
}

void FramePresenter::AttachTo(FrameLoop& loop, bool hostRowsOnly) {
    const int method = currentMethod();
    framesAsIndices_ = !hostRowsOnly && DrawsFromColourIndices(method);
    if (framesAsIndices_) blit_.Prepare(method);
    loop.hostPixels = framesAsIndices_ ? nullptr : renderPixels();
    loop.hostPitch = kRenderPitch;
    loop.hostDepth = kRenderDepth;
}

void FramePresenter::PresentFrame(const Console& c, bool screenshotRequested) {
    int method = currentMethod();
    // The NTSC methods need the frame as colour indices; a frame drawn as host rows (the loop
    // attached for another method, or for host rows only) is shown as "Default".
    if (DrawsFromColourIndices(method) && !framesAsIndices_) method = kMethodDefault;
    // Without host rows the render buffer holds an old picture; whatever reads it this frame
    // gets the visible lines from the colour indices instead.
    if (framesAsIndices_ &&
        (screenshotRequested || hostPictureWanted.load() || !DrawsFromColourIndices(method))) {
        DrawColourIndices(c, kFirstShownLine, kPictureHeight, render_.data());
    }

    if (screenshotRequested) {
        const std::string text =
            CaptureScreenshot(renderPixels(), kRenderPitch, kRenderDepth, screenshotFolder);
        if (screenshotStatus) screenshotStatus(text);
    }

    FrameSlot& slot = exchange_.Back();
    // Copied into the slot's own string, whose room is kept from frame to frame.
    if (!message_.TakeFrame(slot.message) || !fullscreen.load()) slot.message.clear();

    const uint32_t* shown = render_.data() + kFirstShownLine * kRenderWidth;
    if (method == kMethodDefault) {
        slot.Resize(kPictureWidth, kPictureHeight);
        std::copy_n(shown, size_t{kPictureWidth} * kPictureHeight, slot.pixels.data());
    } else {
        const PixelSize size = FilterBufferSize(method, backWidth.load(), backHeight.load());
        slot.Resize(size.width, size.height);
        const FilterSource source{shown, long{kRenderPitch},
                                  c.ppu.frameBuffer[kFirstShownLine].data()};
        blit_.Run(method, source, FilterTarget{slot.pixels.data(), size.width, size.height});
    }
    // The window's pixel format wants the top byte set.
    const size_t n = static_cast<size_t>(slot.width) * static_cast<size_t>(slot.height);
    for (size_t i = 0; i < n; ++i) slot.pixels[i] |= 0xFF000000u;
    exchange_.Publish();
    if (frameReady) frameReady();
}

const uint32_t* FramePresenter::CurrentPicture(const Console& c) {
    if (framesAsIndices_) DrawColourIndices(c, kFirstShownLine, kPictureHeight, render_.data());
    return render_.data();
}

void FramePresenter::ClearAndPresent() {
    exchange_.Clear();
    if (frameReady) frameReady();
}

}  // namespace quil
