// A WAV file of the sound a headless run produces: mono, 44100 Hz, 16-bit, with the same
// 44-byte header the audio stream's capture writes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace quil::run {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates the file with a header whose sizes are filled in by Finish.
    bool Open(const std::string& path);
    void Append(const uint8_t* bytes, uint32_t count);
    // Writes the sizes and closes the file; false when any write failed.
    bool Finish();

private:
    std::FILE* file_ = nullptr;
    uint64_t dataBytes_ = 0;
    bool failed_ = false;
};

}  // namespace quil::run
