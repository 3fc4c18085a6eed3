#include "support/state_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/cartridge.h"
#include "core/power_up.h"
#include "core/state_file.h"
#include "core/state_serializer.h"

namespace quil::test {

namespace {

void CaptureSound(void* context, const uint8_t* bytes, uint32_t count) {
    auto* sink = static_cast<std::vector<uint8_t>*>(context);
    sink->insert(sink->end(), bytes, bytes + count);
}

struct Hasher {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    void Add(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    template <typename T>
    void Add(const std::vector<T>& v) {
        Add(v.data(), v.size() * sizeof(T));
    }
};

}  // namespace

FrameRig::FrameRig(const std::string& romPath) {
    if (LoadCartridgeImage(*c_, romPath, false) != LoadResult::kLoaded) return;
    PowerUp(*c_, kPowerUp);
    PrepareFrameLoop(*c_, loop_);
    loop_.sound = true;
    loop_.audio = {CaptureSound, &sound_};
    ok_ = true;
}

uint64_t FrameRig::Run(int frames) {
    sound_.clear();
    Hasher hash;
    for (int f = 0; f < frames; ++f) {
        RunFrame(*c_, loop_);
        for (const auto& row : c_->ppu.frameBuffer) hash.Add(row.data(), row.size());
    }
    hash.Add(sound_);
    hash.Add(c_->ram.data(), c_->ram.size());
    hash.Add(c_->cart.saveRam.data(), c_->cart.saveRam.size());
    hash.Add(c_->cart.chrRam);
    hash.Add(c_->cart.boardRam);
    return hash.h;
}

std::unique_ptr<Console> PoweredConsole(const ImageSpec& spec) {
    auto c = std::make_unique<Console>();
    if (LoadCartridgeFromMemory(*c, MakeImage(spec)) != LoadResult::kLoaded) return nullptr;
    PowerUp(*c, kPowerUp);
    return c;
}

void ExpectStateRoundTrip(const std::string& romPath, int warmUp, int frames) {
    SCOPED_TRACE(romPath);
    FrameRig rig(romPath);
    ASSERT_TRUE(rig.ok());
    rig.Run(warmUp);
    const std::vector<uint8_t> state = SaveStateToMemory(rig.console());
    ASSERT_FALSE(state.empty());
    TempDir dir;
    const std::string file = dir.Path("Game.qst");
    ASSERT_TRUE(SaveStateFile(rig.console(), file));
    EXPECT_EQ(ReadFile(file), state) << "the file holds the same bytes as the memory state";

    const uint64_t first = rig.Run(frames);
    const std::vector<uint8_t> firstSound = rig.sound();
    const std::vector<uint8_t> ramAfter(rig.console().ram.begin(), rig.console().ram.end());
    ASSERT_FALSE(firstSound.empty());

    ASSERT_TRUE(LoadStateFile(rig.console(), file));
    EXPECT_EQ(SaveStateToMemory(rig.console()), state) << "a restored state saves the same bytes";
    EXPECT_EQ(rig.Run(frames), first) << "the restored console runs the same frames";
    EXPECT_EQ(rig.sound(), firstSound);
    EXPECT_TRUE(std::equal(ramAfter.begin(), ramAfter.end(), rig.console().ram.begin()));

    // A console that never ran before needs nothing beyond the file.
    FrameRig fresh(romPath);
    ASSERT_TRUE(fresh.ok());
    ASSERT_TRUE(LoadStateFromMemory(fresh.console(), state.data(), state.size()));
    EXPECT_EQ(fresh.Run(frames), first) << "a fresh console restored from the state";
    EXPECT_EQ(fresh.sound(), firstSound);
}

}  // namespace quil::test
