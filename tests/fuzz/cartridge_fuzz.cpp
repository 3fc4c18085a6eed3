// Fuzzes the image decoder and the boards. The first byte picks the form of the rest:
//   even: the rest is an image file as read from disk;
//   odd:  16 header bytes, one byte by which the image falls short of the header's size, then a
//         script of board writes; the banks themselves are generated, so tiny inputs reach every
//         board.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/cartridge.h"
#include "core/power_up.h"
#include "fuzz_checks.h"

using namespace quil;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* console = new Console();
    Console& c = *console;
    if (size < 1) return 0;
    const bool generated = data[0] & 1;
    ++data, --size;

    std::vector<uint8_t> image;
    const uint8_t* script = nullptr;
    size_t scriptSize = 0;
    if (!generated) {
        image.assign(data, data + size);
    } else {
        if (size < 17) return 0;
        const size_t trainer = (data[6] & 4) ? 512 : 0;
        const size_t full = 16 + trainer + data[4] * size_t{0x4000} + data[5] * size_t{0x2000};
        const size_t shortfall = data[16] < 0x80 ? 0 : data[16] - 0x7F;
        image.resize(full > shortfall ? full - shortfall : 0);
        for (size_t i = 16; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i >> 10);
        for (size_t i = 0; i < 16 && i < image.size(); ++i) image[i] = data[i];
        script = data + 17;
        scriptSize = size - 17;
    }

    const LoadResult result = LoadCartridgeFromMemory(c, std::move(image));
    fuzz::Require(result == LoadResult::kLoaded ? c.cart.loaded() : !c.cart.loaded());
    if (result == LoadResult::kLoaded) {
        fuzz::Require(c.cart.imageSize <= kMaxImageSize);
        PowerUp(c, kPowerUp);
        fuzz::RunBoardScript(c, script, scriptSize);
        PowerUp(c, kReset);
        fuzz::CheckMappings(c);
    }
    UnloadCartridgeImage(c);
    return 0;
}
