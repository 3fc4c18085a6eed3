#include "cheats/found_cheats.h"

#include <cstdio>
#include <fstream>
#include <mutex>

#include "cheats/wildcard_match.h"

namespace quil {
namespace {

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

std::string_view Trim(std::string_view text) {
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<uint16_t> ParseFoundCheatAddress(std::string_view text) {
    text = Trim(text);
    const std::string_view whole = text;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    uint32_t value = 0;
    for (const char ch : text) {
        const int digit = HexDigit(ch);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(digit);
        if (value > 0xFFFF) return std::nullopt;
    }
    if (value == 0 &&
        (whole.size() > 4 || whole.find_first_not_of('0') != std::string_view::npos)) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

std::string FoundCheatAddressText(uint16_t address) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", address);
    return text;
}

std::filesystem::path CheatWorkFilePath(const std::filesystem::path& home) {
    return home / "cheats.wks";
}

std::string FoundCheatLines(CheatList& list) {
    std::string text;
    std::lock_guard lock(list.mutex);
    for (const auto& e : list.entries) {
        if (e->kind != kCheatFound || e->codes.empty()) continue;
        char code[16];
        std::snprintf(code, sizeof code, "%04X-%02X,", e->codes[0].address, e->codes[0].value);
        std::string name = e->name;
        for (char& ch : name) {
            if (ch == '\r' || ch == '\n') ch = ' ';
        }
        text += code;
        text += name;
        text += '\n';
    }
    return text;
}

std::vector<CheatEntry> ParseFoundCheatLines(std::string_view text) {
    std::vector<CheatEntry> found;
    while (!text.empty() && found.size() < kMaxWorkFileCheats) {
        const size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line += '\n';  // the pattern wants the line's end, also on a last line without one
        std::vector<WildcardCapture> captures;
        if (WildcardMatch("^(?\?\?\?)-(?\?),(*)\n$", line, &captures) != 1 ||
            captures.size() != 3) {
            continue;
        }
        const auto part = [&](const WildcardCapture& c) {
            return std::string_view(line).substr(c.start, c.length);
        };
        const auto address = static_cast<uint16_t>(ReadHexPrefix(part(captures[0])));
        const auto value = static_cast<uint8_t>(ReadHexPrefix(part(captures[1])));
        std::string_view name = part(captures[2]);
        while (!name.empty() && name.back() == '\n') name.remove_suffix(1);
        found.push_back(NewFoundCheat(address, value, name));
    }
    return found;
}

bool WriteCheatWorkFile(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out);
}

std::vector<CheatEntry> ReadCheatWorkFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text(256 * 1024, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return ParseFoundCheatLines(text);
}

}  // namespace quil
