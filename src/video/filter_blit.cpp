/*
 * Runs the filter of drawing methods 1-6 over one frame. FilterBlit keeps one NTSC state, the
 * preset copy it was built from, and the burst phase across frames. Run checks that the target has
 * exactly the method's buffer size, picks the source the method reads, and dispatches to the
 * filter, rebuilding the NTSC state through Prepare when the preset changed.
 */
#include "video/filter_blit.h"

#include "video/display_geometry.h"
#include "video/drawing_methods.h"
#include "video/filters/hqx.h"
#include "video/filters/super2xsai.h"

namespace quil {

const NesNtscSetup* NtscPresetFor(int method) {
    switch (method) {
        case kMethodNtscComposite:
            return &nes_ntsc_composite;
        case kMethodNtscSVideo:
            return &nes_ntsc_svideo;
        case kMethodNtscRgb:
            return &nes_ntsc_rgb;
        default:
            return nullptr;
    }
}

FilterBlit::FilterBlit() : ntsc_(std::make_unique<NesNtscState>()) {}

void FilterBlit::Prepare(int method) {
    const NesNtscSetup* preset = NtscPresetFor(method);
    // Methods without a preset, and a preset that is already built, cost nothing.
    if (!preset || method == ntscMethod_) return;
    // The copy is kept because Run reads its mergeFields on every frame.
    setup_ = *preset;
    nes_ntsc_init(ntsc_.get(), &setup_);
    ntscMethod_ = method;
}

void FilterBlit::Run(int method, const FilterSource& source, const FilterTarget& target) {
    // The filters write their whole output size; a target of any other size gets nothing.
    const PixelSize wanted = FilterBufferSize(method, target.width, target.height);
    // The target size is passed as the back buffer, so only a size that FilterBufferSize itself
    // produces matches. For hqx, 1024x896 passes, while 800x600 asks for 512x448 and is skipped.
    if (!target.pixels || wanted.width == 0 || target.width != wanted.width ||
        target.height != wanted.height) {
        return;
    }
    if (DrawsFromColourIndices(method) ? !source.indices : !source.pixels) return;
    // Target rows are packed, 4 bytes a pixel.
    const long targetPitch = target.width * 4L;
    switch (method) {
        case kMethodNearest:
            PointScale(source.pixels, source.pitch, kPictureWidth, kPictureHeight, target.pixels,
                       targetPitch, target.width, target.height);
            break;
        case kMethodSuper2xSaI:
            Super2xSaI(source.pixels, source.pitch, 32, target.pixels, targetPitch, kPictureWidth,
                       kPictureHeight);
            break;
        case kMethodHqx:
            if (const int scale = HqxScaleForWidth(target.width); scale != 0) {
                hqxInit();
                HqxScale(scale, source.pixels, source.pitch, target.pixels, targetPitch,
                         kPictureWidth, kPictureHeight);
            } else {
                // Reached only for a 256x224 target (n = 1), where the point scale copies the
                // picture as it stands.
                PointScale(source.pixels, source.pitch, kPictureWidth, kPictureHeight,
                           target.pixels, targetPitch, target.width, target.height);
            }
            break;
        case kMethodNtscComposite:
        case kMethodNtscSVideo:
        case kMethodNtscRgb: {
            Prepare(method);
            const int phase = setup_.mergeFields ? 0 : burstPhase_;
            nes_ntsc_blit(ntsc_.get(), source.indices, kRenderWidth, phase, kPictureWidth,
                          kPictureHeight, target.pixels, targetPitch);
            // The phase flips on every NTSC frame, including merged-field ones, which ignore it.
            burstPhase_ ^= 1;
            break;
        }
        default:
            break;
    }
}

}  // namespace quil
