// An independent check of text meant for the screen: its length in characters when it is valid
// UTF-8, or -1 when it is not (stray or missing continuation bytes, bytes that start nothing).
#pragma once

#include <cstddef>
#include <string_view>

namespace quil::test {

inline long Utf8Length(std::string_view s) {
    long n = 0;
    for (size_t i = 0; i < s.size(); ++n) {
        const auto b = static_cast<unsigned char>(s[i]);
        const size_t len = b < 0x80    ? 1
                           : b >= 0xF5 ? 0
                           : b >= 0xF0 ? 4
                           : b >= 0xE0 ? 3
                           : b >= 0xC2 ? 2
                                       : 0;
        if (len == 0 || i + len > s.size()) return -1;
        for (size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return -1;
        }
        i += len;
    }
    return n;
}

}  // namespace quil::test
