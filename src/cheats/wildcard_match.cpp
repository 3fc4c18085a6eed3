#include "cheats/wildcard_match.h"

#include <cstdint>

namespace quil {
namespace {

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

int WildcardMatch(std::string_view pattern, std::string_view text,
                  std::vector<WildcardCapture>* captures) {
    // Pair every ')' with its '(' once, so matching needs no stack: group[i] is the capture a
    // bracket at pattern position i opens or closes.
    std::vector<int> group(pattern.size(), -1);
    std::vector<int> open;
    int groups = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\') {
            ++i;
        } else if (pattern[i] == '(') {
            group[i] = groups++;
            open.push_back(group[i]);
        } else if (pattern[i] == ')') {
            if (open.empty()) return -1;
            group[i] = open.back();
            open.pop_back();
        }
    }
    std::vector<WildcardCapture> local;
    std::vector<WildcardCapture>& caps = captures ? *captures : local;
    caps.assign(static_cast<size_t>(groups), WildcardCapture{});

    size_t p = 0, t = 0, restart = 0;
    while (p < pattern.size()) {
        const char pc = pattern[p];
        bool ok = true;
        size_t advance = 1;  // pattern characters this step consumes
        switch (pc) {
            case '(':
                caps[static_cast<size_t>(group[p])].start = t;
                ++p;
                continue;
            case ')': {
                WildcardCapture& cap = caps[static_cast<size_t>(group[p])];
                cap.length = t - cap.start;
                ++p;
                continue;
            }
            case '*':
                restart = ++p;
                continue;
            case '^':
                if (t == 0 || IsLineEnd(text[t - 1])) {
                    ++p;
                    continue;
                }
                ok = false;
                break;
            case '$':
                if (t == text.size() || IsLineEnd(text[t])) {
                    ++p;
                    continue;
                }
                ok = false;
                break;
            default: {
                char want = pc;
                if (pc == '\\' && p + 1 < pattern.size()) {
                    want = pattern[p + 1];
                    advance = 2;
                }
                if (t == text.size()) return 0;
                ok = pc == '?' || text[t] == want;
                break;
            }
        }
        if (ok) {
            p += advance;
            ++t;
            continue;
        }
        if (t == text.size()) return 0;
        p = restart;
        ++t;
    }
    return 1;
}

unsigned ReadHexPrefix(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = HexValue(text[i]);
        if (d < 0) break;
        value = ((value << 4) | static_cast<uint32_t>(d)) & 0xFFFF;
    }
    return value;
}

}  // namespace quil
