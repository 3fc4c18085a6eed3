// The audio output stream: a small queue of fixed-size blocks between the emulation thread
// (producer) and the sound device's pull (consumer), WAV capture of every queued byte, and the
// sound diagnostics log.
//
// The device itself is a back-end plugged in through AudioDevice; it pulls data by calling
// FillAudioSegment from its own thread, which stands in for a dedicated audio thread.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

namespace quil {

struct AudioStreamConfig {
    uint32_t flags = 0;               // bit 0: allow a hardware-mixed device buffer (unused here)
    uint16_t samplesPerBlock = 1470;  // 735 with the low-latency option
    uint16_t queueBlocks = 3;
    uint32_t sampleRate = 44100;
    uint8_t bitsPerSample = 16;
    uint8_t channels = 1;  // 1 mono, 2 stereo
    uint8_t segments = 3;  // device buffer segments; a pull back-end buffers on its own
};

struct AudioStream;

// A sound back-end. open sets the device up for stream.config (logging its own failures);
// play starts the pulls; stop returns once no pull is running and none will start; close
// releases whatever open created, also after a failed open. Null entries do nothing.
struct AudioDevice {
    void* context = nullptr;
    bool (*open)(void* context, AudioStream& stream) = nullptr;
    void (*play)(void* context) = nullptr;
    void (*stop)(void* context) = nullptr;
    void (*close)(void* context) = nullptr;
};

inline constexpr int kAudioStopped = 0;
inline constexpr int kAudioRunning = 1;
inline constexpr int kAudioStopRequested = 2;

struct AudioQueueNode {
    AudioQueueNode* next = nullptr;
    uint8_t* data = nullptr;
};

struct AudioStream {
    explicit AudioStream(std::filesystem::path logFolder = {}, AudioDevice device = {})
        : logFolder(std::move(logFolder)), device(device) {}
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // Kept for the stream's lifetime.
    std::filesystem::path logFolder;  // where dsound.log is appended (the home folder)
    AudioDevice device;
    // Called under the queue lock with each block as it fills (the audio graph); survives close.
    std::function<void(const uint8_t* block, uint32_t bytes)> graphSink;

    // Cleared at open and close.
    bool open = false;
    AudioStreamConfig config;
    uint32_t blockBytes = 0;
    std::unique_ptr<uint8_t[]> blockMemory;
    std::unique_ptr<AudioQueueNode[]> nodes;
    AudioQueueNode* freeHead = nullptr;  // the block being filled
    AudioQueueNode* freeTail = nullptr;
    AudioQueueNode* readyHead = nullptr;  // full blocks in play order
    AudioQueueNode* readyTail = nullptr;
    uint32_t fillOffset = 0;  // bytes already in freeHead
    uint32_t readOffset = 0;  // bytes of readyHead already played (a pull may take part of one)
    bool devicePlaying = false;

    std::mutex queueMutex;  // guards both lists and both offsets
    std::condition_variable blockReady;
    std::condition_variable blockFreed;
    std::atomic<int> running{kAudioStopped};
    std::mutex stopMutex;
    std::condition_variable stopAcknowledged;

    // WAV capture: survives close and reopen, with the header written when it began.
    std::mutex captureMutex;
    std::FILE* captureFile = nullptr;
    std::array<uint8_t, 44> captureHeader{};
};

// Sets up the queue and opens the device; false on failure (logged), after which the caller
// closes the stream and turns sound off.
bool OpenAudioStream(AudioStream& s, const AudioStreamConfig& config);
// Relinks the queue (every block free and silent) and starts the device pulling.
void StartAudioStream(AudioStream& s);
// Producer side: appends to the WAV capture, then queues the bytes, waiting up to 500 ms for a
// free block when all are full (and dropping the rest after that). Data is dropped while the
// stream is not running. Returns 0 only when the queue lock could not be taken.
uint32_t QueueAudio(AudioStream& s, const void* data, uint32_t byteCount);
// Consumer side, called from the device's thread: fills out with queued blocks, waiting up to
// 10 ms when none is ready, and with silence for whatever is still missing.
void FillAudioSegment(AudioStream& s, uint8_t* out, uint32_t bytes);
// Asks the consumer to end (waiting up to 2000 ms for it to notice) and stops the device.
void StopAudioStream(AudioStream& s);
void CloseAudioStream(AudioStream& s);

bool BeginWavCapture(AudioStream& s, const std::filesystem::path& fileName);
void EndWavCapture(AudioStream& s);
// The 44-byte WAV header for the given format; sizes as given (0 while recording).
std::array<uint8_t, 44> WavHeader(uint16_t channels, uint32_t sampleRate, uint16_t bitsPerSample,
                                  uint32_t riffSize, uint32_t dataSize);

// Appends "YYYY/MM/DD hh:mm:ss  message\r\n" (local time) to dsound.log in folder. With an
// empty folder, or when the file cannot be opened, the line is lost.
void AudioLog(const std::filesystem::path& folder, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace quil
