#include "libretro/core_states.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "core/state_serializer.h"

namespace quil::libretro {

namespace {

// Length word, tag and the CRC, in the layout of the state format's added sections.
constexpr uint32_t kIdentitySection = kAddedSectionHeader + 4;
constexpr char kIdentityTag[4] = {'Q', 'I', 'M', 'G'};

void PutLe32(uint8_t* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetLe32(const uint8_t* b) {
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

uint32_t ImageCrc(const Console& c) {
    const std::vector<uint8_t>& image = c.cart.image;
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most 4 GB at a time; images are far smaller.
    crc = crc32(crc, image.data(), static_cast<uInt>(image.size()));
    return static_cast<uint32_t>(crc);
}

}  // namespace

StateIdentity IdentifyStates(Console& c) {
    if (!c.cart.loaded() || c.cart.nsfMode) return {};
    const size_t bytes = SaveStateToMemory(c).size();
    if (bytes == 0) return {};
    return {static_cast<uint32_t>(bytes) + kIdentitySection, ImageCrc(c)};
}

bool SaveCoreState(Console& c, const StateIdentity& id, void* data, size_t size) {
    if (id.size == 0 || !data || size < id.size) return false;
    auto* bytes = static_cast<uint8_t*>(data);
    const uint32_t stateBytes = id.size - kIdentitySection;
    StateStream s = MakeStateStream(StateDirection::kSave, bytes, stateBytes);
    // A state that has grown since the game started would not fit the size the frontend took.
    if (SerializeState(c, s, StateDirection::kSave) != stateBytes) return false;
    uint8_t* section = bytes + stateBytes;
    PutLe32(section, kIdentitySection);
    std::memcpy(section + 4, kIdentityTag, 4);
    PutLe32(section + kAddedSectionHeader, id.imageCrc);
    return true;
}

bool LoadCoreState(Console& c, const StateIdentity& id, const void* data, size_t size) {
    if (id.size == 0 || !data || size != id.size) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const uint8_t* section = bytes + id.size - kIdentitySection;
    if (GetLe32(section) != kIdentitySection || std::memcmp(section + 4, kIdentityTag, 4) != 0 ||
        GetLe32(section + kAddedSectionHeader) != id.imageCrc) {
        return false;
    }
    return LoadStateFromMemory(c, bytes, id.size - kIdentitySection);
}

}  // namespace quil::libretro
