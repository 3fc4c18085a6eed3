#include "video/frame_exchange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quil {
namespace {

TEST(FrameExchange, ConsumerGetsTheNewestFrameAndKeepsIt) {
    FrameExchange x;
    EXPECT_EQ(x.Front(), nullptr);
    for (int n = 1; n <= 3; ++n) {
        FrameSlot& back = x.Back();
        back.Resize(1, 1);
        back.pixels[0] = static_cast<uint32_t>(n);
        x.Publish();
    }
    EXPECT_TRUE(x.HasNewFrame());
    const FrameSlot* front = x.Front();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->pixels[0], 3u) << "older frames are skipped";
    EXPECT_EQ(front->serial, 3u);
    EXPECT_FALSE(x.HasNewFrame());
    EXPECT_EQ(x.Front(), front) << "no new frame: the same one again";
    EXPECT_NE(&x.Back(), front) << "the producer never writes the consumer's slot";
    x.Clear();
    EXPECT_EQ(x.Front(), nullptr);
}

// Each frame is filled with its own number; the consumer must never see two numbers in one.
TEST(FrameExchange, NoTornFramesBetweenThreads) {
    FrameExchange x;
    constexpr int kFrames = 3000;
    constexpr int kPixels = 4096;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int n = 1; n <= kFrames; ++n) {
            FrameSlot& back = x.Back();
            back.Resize(64, 64);
            for (int i = 0; i < kPixels; ++i) back.pixels[i] = static_cast<uint32_t>(n);
            x.Publish();
        }
        done = true;
    });
    uint64_t lastSerial = 0;
    int seen = 0;
    while (!done.load() || x.HasNewFrame()) {
        const FrameSlot* f = x.Front();
        if (!f || f->serial == lastSerial) continue;
        ASSERT_GT(f->serial, lastSerial);
        lastSerial = f->serial;
        const uint32_t first = f->pixels[0];
        for (int i = 0; i < kPixels; ++i) ASSERT_EQ(f->pixels[i], first) << "torn at " << i;
        ++seen;
    }
    producer.join();
    EXPECT_GT(seen, 0);
    EXPECT_EQ(x.Front()->pixels[0], static_cast<uint32_t>(kFrames));
}

}  // namespace
}  // namespace quil
