// Little-endian fields of the 128-byte board register block, which save states hold as raw bytes.
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil::fields {

inline uint32_t U32(const Console& c, int offset) {
    const uint8_t* b = c.board.registers.data() + offset;
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

inline void SetU32(Console& c, int offset, uint32_t v) {
    uint8_t* b = c.board.registers.data() + offset;
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
    b[2] = static_cast<uint8_t>(v >> 16);
    b[3] = static_cast<uint8_t>(v >> 24);
}

inline int32_t I32(const Console& c, int offset) {
    return static_cast<int32_t>(U32(c, offset));
}

inline void SetI32(Console& c, int offset, int32_t v) {
    SetU32(c, offset, static_cast<uint32_t>(v));
}

inline uint8_t U8(const Console& c, int offset) {
    return c.board.registers[offset];
}

inline void SetU8(Console& c, int offset, uint8_t v) {
    c.board.registers[offset] = v;
}

// Zeroes bytes [first, first + count) of the block.
inline void Clear(Console& c, int first, int count) {
    for (int i = 0; i < count; ++i) c.board.registers[first + i] = 0;
}

}  // namespace quil::fields
