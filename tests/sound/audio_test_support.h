// Helpers for audio stream tests: a private folder for logs and captures, a device that pulls
// on its own thread, and readers for the files the stream writes.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "sound/audio_stream.h"

namespace quil::test {

struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quil-audio-XXXXXX");
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
inline uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// A device whose "hardware" pulls one block a millisecond on its own thread while playing.
struct PullingDevice {
    AudioStream* stream = nullptr;
    bool openResult = true;
    int opens = 0, plays = 0, stops = 0, closes = 0;
    std::atomic<bool> pulling{false};
    std::atomic<int> pulls{0};
    std::thread thread;

    AudioDevice Hooks() {
        AudioDevice d;
        d.context = this;
        d.open = [](void* c, AudioStream& s) {
            auto& self = *static_cast<PullingDevice*>(c);
            self.stream = &s;
            ++self.opens;
            return self.openResult;
        };
        d.play = [](void* c) {
            auto& self = *static_cast<PullingDevice*>(c);
            ++self.plays;
            self.pulling = true;
            self.thread = std::thread([&self] {
                std::vector<uint8_t> buffer(self.stream->blockBytes);
                while (self.pulling) {
                    FillAudioSegment(*self.stream, buffer.data(),
                                     static_cast<uint32_t>(buffer.size()));
                    ++self.pulls;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
        };
        d.stop = [](void* c) {
            auto& self = *static_cast<PullingDevice*>(c);
            ++self.stops;
            self.pulling = false;
            if (self.thread.joinable()) self.thread.join();
        };
        d.close = [](void* c) { ++static_cast<PullingDevice*>(c)->closes; };
        return d;
    }
};

}  // namespace quil::test
