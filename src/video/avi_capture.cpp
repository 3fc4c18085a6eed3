#include "video/avi_capture.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "video/avi_module.h"

namespace quil {

namespace {

const AviModule* OpenModule() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return nullptr;
    const std::filesystem::path path =
        exe.parent_path().parent_path() / "lib" / "quil" / kAviModuleFile;
    // Kept loaded for the life of the process: captures and their threads may outlive any owner.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    using Entry = const AviModule* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, kAviModuleEntry));
    const AviModule* module = entry ? entry() : nullptr;
    if (!module || module->version != kAviModuleVersion) {
        ::dlclose(handle);
        return nullptr;
    }
    return module;
}

}  // namespace

const AviModule* LoadAviModule() {
    static const AviModule* const module = OpenModule();
    return module;
}

void AviCaptureDeleter::operator()(AviCapture* capture) const {
    if (capture) LoadAviModule()->destroy(capture);
}

std::vector<AviEncoder> AviEncoders() {
    const AviModule* m = LoadAviModule();
    return m ? m->encoders() : std::vector<AviEncoder>{};
}

AviCapturePtr OpenAviCapture(const std::string& path, int channels) {
    const AviModule* m = LoadAviModule();
    return AviCapturePtr(m ? m->open(path, channels) : nullptr);
}

// A capture exists only when the module was loaded, so the calls below always have it.
bool ChooseCompression(AviCapture& capture, const AviCompression& compression) {
    return LoadAviModule()->choose(capture, compression);
}

bool HasCompression(const AviCapture& capture) {
    return LoadAviModule()->hasCompression(capture);
}

void WriteVideoFrame(AviCapture& capture, const uint32_t* visibleRows, uint32_t pitch) {
    LoadAviModule()->writeVideo(capture, visibleRows, pitch);
}

void WriteAudioBlock(AviCapture& capture, const uint8_t* bytes, uint32_t count) {
    LoadAviModule()->writeAudio(capture, bytes, count);
}

bool CloseAviCapture(AviCapturePtr capture) {
    if (!capture) return false;
    return LoadAviModule()->close(capture.release());
}

int64_t AviVideoFrames(const AviCapture& capture) {
    return LoadAviModule()->videoFrames(capture);
}

int64_t AviAudioSamples(const AviCapture& capture) {
    return LoadAviModule()->audioSamples(capture);
}

bool AviFailed(const AviCapture& capture) {
    return LoadAviModule()->failed(capture);
}

}  // namespace quil
