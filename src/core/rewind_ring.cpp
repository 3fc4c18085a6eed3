#include "core/rewind_ring.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/run_ahead.h"
#include "core/state_serializer.h"

namespace quil {

namespace {

// The encoding of a difference never passes the state's size by more than one token's two
// numbers: every later token skips at least eight equal bytes, more than its numbers take.
constexpr uint32_t kEncodingSlack = 16;
// A run of changed bytes ends at this many equal bytes in a row.
constexpr uint32_t kEqualRunToSplit = 8;

uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint8_t* PutNumber(uint8_t* out, uint32_t v) {
    while (v >= 0x80) {
        *out++ = static_cast<uint8_t>(v | 0x80);
        v >>= 7;
    }
    *out++ = static_cast<uint8_t>(v);
    return out;
}

bool GetNumber(const uint8_t*& in, const uint8_t* end, uint32_t& v) {
    v = 0;
    for (int shift = 0; shift < 35 && in < end; shift += 7) {
        const uint8_t b = *in++;
        v |= static_cast<uint32_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

// Tokens of (equal bytes to skip, count of changed bytes, their XOR); equal bytes at the end
// need no token. Returns the encoded size.
uint32_t EncodeDifference(const uint8_t* a, const uint8_t* b, uint32_t size, uint8_t* out) {
    uint8_t* o = out;
    uint32_t i = 0;
    while (i < size) {
        const uint32_t start = i;
        while (i + 8 <= size && Load64(a + i) == Load64(b + i)) i += 8;
        while (i < size && a[i] == b[i]) ++i;
        if (i == size) break;
        const uint32_t changed = i;
        uint32_t equalRun = 0;
        while (i < size && equalRun < kEqualRunToSplit) {
            equalRun = a[i] == b[i] ? equalRun + 1 : 0;
            ++i;
        }
        i -= equalRun;
        o = PutNumber(o, changed - start);
        o = PutNumber(o, i - changed);
        for (uint32_t k = changed; k < i; ++k) *o++ = a[k] ^ b[k];
    }
    return static_cast<uint32_t>(o - out);
}

// XORs an encoded difference into state; false when it does not fit the state.
bool ApplyDifference(uint8_t* state, uint32_t size, const uint8_t* in, uint32_t length) {
    const uint8_t* end = in + length;
    uint32_t i = 0;
    while (in < end) {
        uint32_t skip = 0, count = 0;
        if (!GetNumber(in, end, skip) || !GetNumber(in, end, count)) return false;
        if (skip > size - i || count > size - i - skip || count > end - in) return false;
        i += skip;
        for (uint32_t k = 0; k < count; ++k) state[i++] ^= *in++;
    }
    return true;
}

RewindEntry& EntryAt(RewindRing& ring, uint32_t index) {
    return ring.entries[(ring.first + index) % ring.maxFrames];
}

void DropOldest(RewindRing& ring) {
    ring.first = (ring.first + 1) % ring.maxFrames;
    --ring.count;
}

// Applies the newest difference to the newest state, which becomes the state a frame earlier.
bool PopNewest(RewindRing& ring) {
    if (ring.count == 0) return false;
    const RewindEntry e = EntryAt(ring, ring.count - 1);
    --ring.count;
    ring.writeHead = e.offset;
    return ApplyDifference(ring.newest.data(), ring.stateSize, ring.store.get() + e.offset, e.size);
}

// Makes room for size bytes at the write head, dropping the oldest entries in the way.
void MakeRoom(RewindRing& ring, uint32_t size) {
    bool wrapped = false;
    uint32_t oldHead = ring.writeHead;
    if (ring.writeHead + size > ring.storeSize) {
        ring.writeHead = 0;
        wrapped = true;
    }
    if (ring.count == ring.maxFrames) DropOldest(ring);
    const uint32_t begin = ring.writeHead, end = ring.writeHead + size;
    while (ring.count > 0) {
        const RewindEntry& oldest = EntryAt(ring, 0);
        // After a wrap, the entries left behind at the store's end are the oldest of all.
        const bool leftBehind = wrapped && oldest.offset >= oldHead;
        const bool overlaps = oldest.offset < end && oldest.offset + oldest.size > begin;
        if (!leftBehind && !overlaps) break;
        DropOldest(ring);
    }
}

}  // namespace

void ConfigureRewind(RewindRing& ring, uint32_t frames, uint32_t memoryLimit) {
    ring = RewindRing{};
    if (frames == 0) return;
    ring.maxFrames = frames;
    ring.storeSize = static_cast<uint32_t>(
        std::min<uint64_t>(memoryLimit, uint64_t{frames} * (kLargestState + kEncodingSlack)));
    // Not zeroed: pages of the store are taken from the system only as states reach them.
    ring.store.reset(new uint8_t[ring.storeSize]);
    ring.entries.resize(frames);
    ring.newest.resize(kLargestState);
    ring.incoming.resize(kLargestState);
    ring.encoded.resize(kLargestState + kEncodingSlack);
}

void ClearRewind(RewindRing& ring) {
    ring.first = ring.count = ring.writeHead = ring.stateSize = 0;
}

size_t RewindMemoryUsed(const RewindRing& ring) {
    size_t bytes = ring.stateSize;
    for (uint32_t i = 0; i < ring.count; ++i) {
        bytes += ring.entries[(ring.first + i) % ring.maxFrames].size;
    }
    return bytes;
}

void PushRewindState(RewindRing& ring, Console& c) {
    if (!RewindEnabled(ring)) return;
    StateStream s = MakeStateStream(StateDirection::kSave, ring.incoming.data(), kLargestState);
    const uint32_t size = SerializeState(c, s, StateDirection::kSave);
    if (size == 0 || s.ended) {
        ClearRewind(ring);
        return;
    }
    if (size == ring.stateSize) {
        const uint32_t n =
            EncodeDifference(ring.newest.data(), ring.incoming.data(), size, ring.encoded.data());
        if (n <= ring.storeSize) {
            MakeRoom(ring, n);
            if (n) std::memcpy(ring.store.get() + ring.writeHead, ring.encoded.data(), n);
            EntryAt(ring, ring.count) = {ring.writeHead, n};
            ++ring.count;
            ring.writeHead += n;
        } else {
            ClearRewind(ring);
        }
    } else {
        // The first state, or one of another size (another cartridge): start over from it.
        ClearRewind(ring);
    }
    std::swap(ring.newest, ring.incoming);
    ring.stateSize = size;
}

uint32_t StepBack(RewindRing& ring, Console& c, FrameLoop& loop, uint32_t frames) {
    if (ring.count == 0) return 0;
    const uint32_t back = std::min(frames, ring.count - 1);
    // The state before the frame to show: the frame is run again from it for its picture.
    for (uint32_t i = 0; i <= back; ++i) {
        if (!PopNewest(ring)) {
            ClearRewind(ring);
            return 0;
        }
    }
    if (!LoadStateFromMemory(c, ring.newest.data(), ring.stateSize)) {
        ClearRewind(ring);
        return 0;
    }
    RunSilentFrame(c, loop);
    PushRewindState(ring, c);
    return back;
}

}  // namespace quil
