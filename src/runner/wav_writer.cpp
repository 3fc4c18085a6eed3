#include "runner/wav_writer.h"

#include <algorithm>

#include "sound/audio_stream.h"

namespace quil::run {

namespace {

constexpr uint16_t kChannels = 1;
constexpr uint32_t kSampleRate = 44100;
constexpr uint16_t kBits = 16;

}  // namespace

WavWriter::~WavWriter() {
    if (file_) std::fclose(file_);
}

bool WavWriter::Open(const std::string& path) {
    if (file_) std::fclose(file_);
    dataBytes_ = 0;
    failed_ = false;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    const auto header = WavHeader(kChannels, kSampleRate, kBits, 0, 0);
    failed_ = std::fwrite(header.data(), 1, header.size(), file_) != header.size();
    return !failed_;
}

void WavWriter::Append(const uint8_t* bytes, uint32_t count) {
    if (!file_ || failed_) return;
    failed_ = std::fwrite(bytes, 1, count, file_) != count;
    dataBytes_ += count;
}

bool WavWriter::Finish() {
    if (!file_) return false;
    // Past 4 GB the sizes cannot be told; the largest value keeps players reading.
    const auto fit = [](uint64_t v) { return static_cast<uint32_t>(std::min<uint64_t>(v, ~0u)); };
    const auto header =
        WavHeader(kChannels, kSampleRate, kBits, fit(dataBytes_ + 36), fit(dataBytes_));
    bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 &&
              std::fwrite(header.data(), 1, header.size(), file_) == header.size();
    ok = (std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    return ok;
}

}  // namespace quil::run
