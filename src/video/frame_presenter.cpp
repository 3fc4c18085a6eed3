#include "video/frame_presenter.h"

#include "shell/messages.h"
#include "video/bmp_writer.h"
#include "video/drawing_methods.h"

namespace quil {

FramePresenter::FramePresenter() {
    screenshotStatus = [](const std::string& text) { SetStatusText(0, "%s", text.c_str()); };
}

int FramePresenter::currentMethod() const {
    return fullscreen.load() ? fullscreenMethod.load() : windowedMethod.load();
}

void FramePresenter::AttachTo(FrameLoop& loop) {
    const DrawingMethod& method = DrawingMethodFor(EffectiveDrawingMethod(currentMethod()));
    loop.hostPixels = method.hostRows ? renderPixels() : nullptr;
    loop.hostPitch = kRenderPitch;
    loop.hostDepth = kRenderDepth;
}

void FramePresenter::PresentFrame(const Console& c, bool screenshotRequested) {
    if (screenshotRequested) {
        const std::string text =
            CaptureScreenshot(renderPixels(), kRenderPitch, kRenderDepth, screenshotFolder);
        if (screenshotStatus) screenshotStatus(text);
    }

    FrameSlot& slot = exchange_.Back();
    slot.message.clear();
    std::string text;
    if (message_.TakeFrame(text) && fullscreen.load()) slot.message = std::move(text);

    const int methodNumber = EffectiveDrawingMethod(currentMethod());
    const DrawingMethod& method = DrawingMethodFor(methodNumber);
    const uint32_t* shown = render_.data() + kFirstShownLine * kRenderWidth;
    if (!method.run) {
        slot.Resize(kPictureWidth, kPictureHeight);
        uint32_t* out = slot.pixels.data();
        for (size_t i = 0; i < size_t{kPictureWidth} * kPictureHeight; ++i) {
            out[i] = shown[i] | 0xFF000000u;
        }
    } else {
        const PixelSize size = method.bufferSize(backWidth.load(), backHeight.load());
        slot.Resize(size.width, size.height);
        FilterSource source{shown, kRenderWidth, &c, frameParity_};
        FilterTarget target{slot.pixels.data(), size.width, size.height};
        method.run(source, target);
        const size_t n = static_cast<size_t>(size.width) * static_cast<size_t>(size.height);
        for (size_t i = 0; i < n; ++i) slot.pixels[i] |= 0xFF000000u;
    }
    frameParity_ ^= 1;
    exchange_.Publish();
    if (frameReady) frameReady();
}

void FramePresenter::ClearAndPresent() {
    exchange_.Clear();
    if (frameReady) frameReady();
}

}  // namespace quil
