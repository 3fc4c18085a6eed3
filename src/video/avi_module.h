// The AVI encoder lives in a module of its own (quil-avi.so, which links FFmpeg), loaded the first
// time a capture or the encoder list is needed. Programs that never capture, such as quil-run
// without --avi, so never map FFmpeg and the hundred libraries it pulls in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "video/avi_capture.h"

namespace quil {

// Raised whenever the table below changes, so a stale module is refused rather than misread.
inline constexpr uint32_t kAviModuleVersion = 1;
inline constexpr const char* kAviModuleFile = "quil-avi.so";
// The module's one exported symbol: extern "C" const AviModule* quil_avi_module().
inline constexpr const char* kAviModuleEntry = "quil_avi_module";

struct AviModule {
    uint32_t version;
    std::vector<AviEncoder> (*encoders)();
    AviCapture* (*open)(const std::string& path, int channels);  // null when it cannot be made
    bool (*choose)(AviCapture& capture, const AviCompression& compression);
    bool (*hasCompression)(const AviCapture& capture);
    void (*writeVideo)(AviCapture& capture, const uint32_t* visibleRows, uint32_t pitch);
    void (*writeAudio)(AviCapture& capture, const uint8_t* bytes, uint32_t count);
    bool (*close)(AviCapture* capture);  // writes the end of the file and frees the capture
    void (*destroy)(AviCapture* capture);
    int64_t (*videoFrames)(const AviCapture& capture);
    int64_t (*audioSamples)(const AviCapture& capture);
    bool (*failed)(const AviCapture& capture);
};

// The module beside the program: <program folder>/../lib/quil/quil-avi.so, both installed
// (prefix/bin -> prefix/lib/quil) and in a build tree (build/src, build/tools, build/tests ->
// build/lib/quil). Null when it is missing or of another version; loaded once.
const AviModule* LoadAviModule();

}  // namespace quil
