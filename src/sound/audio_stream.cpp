// The block queue between the producer (emulation or NSF thread) and the device's pull.
//
// The producer fills the head of the free list; a full block moves to the tail of the ready
// list. The consumer plays the head of the ready list and gives it back to the free list.
// Neither side holds the lock while it waits for the other.
#include "sound/audio_stream.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <system_error>

namespace quil {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kProducerWait{500};
constexpr milliseconds kConsumerGrace{10};
constexpr milliseconds kStopWait{2000};

uint8_t SilenceByte(const AudioStream& s) {
    return s.config.bitsPerSample == 8 ? 128 : 0;  // 8-bit PCM is unsigned
}

// Returns the state to closed, keeping the capture, the graph sink and the device hooks.
void ClearState(AudioStream& s) {
    s.open = false;
    s.config = AudioStreamConfig{};
    s.blockBytes = 0;
    s.blockMemory.reset();
    s.nodes.reset();
    s.freeHead = s.freeTail = s.readyHead = s.readyTail = nullptr;
    s.fillOffset = s.readOffset = 0;
    s.devicePlaying = false;
    s.running = kAudioStopped;
}

// Under queueMutex: every block silent and free, in order; nothing ready.
void LinkQueue(AudioStream& s) {
    const uint16_t n = s.config.queueBlocks;
    std::memset(s.blockMemory.get(), SilenceByte(s), static_cast<size_t>(s.blockBytes) * n);
    for (uint16_t i = 0; i < n; ++i) s.nodes[i].next = i + 1 < n ? &s.nodes[i + 1] : nullptr;
    s.freeHead = &s.nodes[0];
    s.freeTail = &s.nodes[n - 1];
    s.readyHead = s.readyTail = nullptr;
    s.fillOffset = 0;
    s.readOffset = 0;
}

void AppendToCapture(AudioStream& s, const void* data, uint32_t n) {
    std::lock_guard lock(s.captureMutex);
    if (!s.captureFile) return;
    // Written through at once, as the device would hear it: a crash loses nothing queued.
    std::fwrite(data, 1, n, s.captureFile);
    std::fflush(s.captureFile);
}

// The consumer saw a stop request: acknowledge it so StopAudioStream can go on.
void AcknowledgeStop(AudioStream& s) {
    int expected = kAudioStopRequested;
    if (s.running.compare_exchange_strong(expected, kAudioStopped)) {
        std::lock_guard lock(s.stopMutex);
        s.stopAcknowledged.notify_all();
    }
}

}  // namespace

AudioStream::~AudioStream() {
    CloseAudioStream(*this);
    EndWavCapture(*this);
}

bool OpenAudioStream(AudioStream& s, const AudioStreamConfig& config) {
    if (s.open) CloseAudioStream(s);
    ClearState(s);
    s.config = config;
    s.open = true;  // from here on CloseAudioStream releases whatever was made
    s.blockBytes = static_cast<uint32_t>(config.samplesPerBlock) * (config.bitsPerSample / 8u) *
                   config.channels;
    const size_t total = static_cast<size_t>(s.blockBytes) * config.queueBlocks;
    if (total != 0) {
        s.blockMemory.reset(new (std::nothrow) uint8_t[total]);
        s.nodes.reset(new (std::nothrow) AudioQueueNode[config.queueBlocks]);
    }
    if (!s.blockMemory || !s.nodes) {
        AudioLog(s.logFolder, "Heap allocation failed");
        return false;
    }
    for (uint16_t i = 0; i < config.queueBlocks; ++i) {
        s.nodes[i].data = s.blockMemory.get() + static_cast<size_t>(i) * s.blockBytes;
    }
    {
        std::lock_guard lock(s.queueMutex);
        LinkQueue(s);
    }
    if (s.device.open && !s.device.open(s.device.context, s)) return false;
    return true;
}

void StartAudioStream(AudioStream& s) {
    if (!s.open || !s.nodes) return;
    {
        std::lock_guard lock(s.queueMutex);
        LinkQueue(s);
    }
    s.running = kAudioRunning;
    if (s.device.play) {
        s.device.play(s.device.context);
        s.devicePlaying = true;
    }
}

uint32_t QueueAudio(AudioStream& s, const void* data, uint32_t byteCount) {
    if (s.running != kAudioRunning) return 1;
    AppendToCapture(s, data, byteCount);

    std::unique_lock<std::mutex> lock(s.queueMutex, std::defer_lock);
    try {
        lock.lock();
    } catch (const std::system_error& e) {
        AudioLog(s.logFolder, "QueueMutex failed to wait %08X",
                 static_cast<unsigned>(e.code().value()));
        return 0;
    }
    const uint8_t* src = static_cast<const uint8_t*>(data);
    uint32_t remaining = byteCount;
    while (remaining > 0) {
        if (!s.freeHead) {
            // Every block waits to be played: give the device up to 500 ms to free one, which
            // also paces the producer to the device when the queue runs full.
            if (!s.blockFreed.wait_for(lock, kProducerWait, [&] { return s.freeHead; })) {
                return 1;  // the device stalled: the rest of this call is dropped
            }
            continue;
        }
        AudioQueueNode* node = s.freeHead;
        const uint32_t n = std::min(remaining, s.blockBytes - s.fillOffset);
        std::memcpy(node->data + s.fillOffset, src, n);
        src += n;
        remaining -= n;
        s.fillOffset += n;
        if (s.fillOffset < s.blockBytes) continue;
        s.fillOffset = 0;
        if (s.graphSink) s.graphSink(node->data, s.blockBytes);
        s.freeHead = node->next;
        if (!s.freeHead) s.freeTail = nullptr;
        node->next = nullptr;
        if (s.readyTail) {
            s.readyTail->next = node;
        } else {
            s.readyHead = node;
        }
        s.readyTail = node;
        s.blockReady.notify_one();
    }
    return 1;
}

void FillAudioSegment(AudioStream& s, uint8_t* out, uint32_t bytes) {
    const uint8_t silence = SilenceByte(s);
    if (s.running != kAudioRunning || !s.nodes) {
        AcknowledgeStop(s);
        std::memset(out, silence, bytes);
        return;
    }
    uint32_t done = 0;
    {
        std::unique_lock lock(s.queueMutex);
        bool waited = false;
        while (done < bytes) {
            if (!s.readyHead) {
                // Nothing ready: a short grace for a block on its way, then silence.
                if (waited) break;
                waited = true;
                s.blockReady.wait_for(lock, kConsumerGrace, [&] { return s.readyHead; });
                continue;
            }
            AudioQueueNode* node = s.readyHead;
            const uint32_t n = std::min(bytes - done, s.blockBytes - s.readOffset);
            std::memcpy(out + done, node->data + s.readOffset, n);
            done += n;
            s.readOffset += n;
            if (s.readOffset < s.blockBytes) continue;
            s.readOffset = 0;
            s.readyHead = node->next;
            if (!s.readyHead) s.readyTail = nullptr;
            node->next = nullptr;
            if (s.freeTail) {
                s.freeTail->next = node;
            } else {
                s.freeHead = node;  // it becomes the next block to fill
            }
            s.freeTail = node;
            s.blockFreed.notify_one();
        }
    }
    std::memset(out + done, silence, bytes - done);
    if (s.running != kAudioRunning) AcknowledgeStop(s);
}

void StopAudioStream(AudioStream& s) {
    if (s.running != kAudioRunning) return;
    s.running = kAudioStopRequested;
    if (s.devicePlaying) {
        // The device's next pull sees the request; a device that has stalled is stopped anyway.
        std::unique_lock lock(s.stopMutex);
        s.stopAcknowledged.wait_for(lock, kStopWait,
                                    [&] { return s.running != kAudioStopRequested; });
    }
    s.running = kAudioStopped;
    if (s.device.stop && s.devicePlaying) s.device.stop(s.device.context);
    s.devicePlaying = false;
}

void CloseAudioStream(AudioStream& s) {
    if (!s.open) return;
    StopAudioStream(s);
    if (s.device.close) s.device.close(s.device.context);
    std::lock_guard lock(s.queueMutex);
    ClearState(s);
}

}  // namespace quil
