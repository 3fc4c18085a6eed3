// Collects the 16-bit samples a console's sound output hands to its queue callback.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace quil::test {

struct Capture {
    std::vector<int16_t> samples;
    static void Queue(void* context, const uint8_t* bytes, uint32_t count) {
        auto& self = *static_cast<Capture*>(context);
        const size_t at = self.samples.size();
        self.samples.resize(at + count / 2);
        std::memcpy(self.samples.data() + at, bytes, count / 2 * 2);
    }
};

}  // namespace quil::test
