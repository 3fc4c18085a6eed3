// WAV capture of the queued sound: a 44-byte PCM header whose sizes are filled in at the end.
#include <algorithm>
#include <cstring>

#include "sound/audio_stream.h"

namespace quil {

namespace {

void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

}  // namespace

std::array<uint8_t, 44> WavHeader(uint16_t channels, uint32_t sampleRate, uint16_t bitsPerSample,
                                  uint32_t riffSize, uint32_t dataSize) {
    const uint32_t frameBytes = bitsPerSample / 8u * channels;
    std::array<uint8_t, 44> h{};
    uint8_t* p = h.data();
    std::memcpy(p, "RIFF", 4);
    Put32(p + 4, riffSize);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    Put32(p + 16, 16);
    Put16(p + 20, 1);  // PCM
    Put16(p + 22, channels);
    Put32(p + 24, sampleRate);
    Put32(p + 28, frameBytes * sampleRate);
    Put16(p + 32, frameBytes);
    Put16(p + 34, bitsPerSample);
    std::memcpy(p + 36, "data", 4);
    Put32(p + 40, dataSize);
    return h;
}

bool BeginWavCapture(AudioStream& s, const std::filesystem::path& fileName) {
    EndWavCapture(s);  // a capture still running is finished, not leaked
    // The format is the open stream's; a stream never opened (or closed) gives zeros.
    const std::array<uint8_t, 44> header =
        s.open ? WavHeader(s.config.channels, s.config.sampleRate, s.config.bitsPerSample, 0, 0)
               : WavHeader(0, 0, 0, 0, 0);
    std::FILE* f = std::fopen(fileName.c_str(), "w+b");
    if (f &&
        (std::fwrite(header.data(), 1, header.size(), f) != header.size() || std::fflush(f) != 0)) {
        std::fclose(f);
        f = nullptr;
    }
    if (!f) {
        AudioLog(s.logFolder, "Unable to open file for stream");
        return false;
    }
    std::lock_guard lock(s.captureMutex);
    s.captureFile = f;
    s.captureHeader = header;
    return true;
}

void EndWavCapture(AudioStream& s) {
    std::lock_guard lock(s.captureMutex);
    std::FILE* f = s.captureFile;
    if (!f) return;
    std::fseek(f, 0, SEEK_END);
    const long long size = std::max<long long>(ftello(f), 44);
    // Past 4 GB the sizes cannot be told; the largest value keeps players reading.
    const auto fit = [](long long v) {
        return static_cast<uint32_t>(std::min<long long>(v, 0xFFFFFFFFLL));
    };
    Put32(s.captureHeader.data() + 4, fit(size - 8));
    Put32(s.captureHeader.data() + 40, fit(size - 44));
    std::fseek(f, 0, SEEK_SET);
    std::fwrite(s.captureHeader.data(), 1, s.captureHeader.size(), f);
    std::fclose(f);
    s.captureFile = nullptr;
}

}  // namespace quil
