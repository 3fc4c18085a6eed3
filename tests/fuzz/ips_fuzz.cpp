// Fuzzes the IPS applier: two bytes of image length, the image, then the patch file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/cartridge.h"
#include "fuzz_checks.h"

using namespace quil;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t imageSize = (data[0] << 8) | data[1];
    data += 2, size -= 2;
    if (imageSize > size) imageSize = size;
    std::vector<uint8_t> image(data, data + imageSize);
    const std::vector<uint8_t> before = image;
    std::vector<uint8_t> patchBytes(data + imageSize, data + size);
    if (patchBytes.empty()) patchBytes.push_back(0);  // fmemopen needs a buffer

    std::FILE* patch = fmemopen(patchBytes.data(), patchBytes.size(), "rb");
    if (!patch) return 0;
    const bool ended = ApplyIpsPatch(patch, image);
    std::fclose(patch);
    (void)ended;
    fuzz::Require(image.size() >= before.size() && image.size() <= kMaxImageSize);
    return 0;
}
