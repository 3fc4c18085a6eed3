#include "libretro/frontend_cheats.h"

#include <optional>
#include <string>

#include "cheats/cheat_entry.h"

namespace quil::libretro {

namespace {

// The frontend may hand over codes with spaces around them and lower-case letters.
std::string Tidy(std::string_view code) {
    std::string out;
    for (const char ch : code) {
        if (ch == ' ' || ch == '\t') continue;
        out += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
    }
    return out;
}

void RemoveEntry(FrontendCheats& fc, CheatList& list, unsigned index) {
    if (index >= fc.byIndex.size()) return;
    for (const CheatEntry* entry : fc.byIndex[index]) RemoveCheat(list, entry);
    fc.byIndex[index].clear();
}

}  // namespace

bool SetFrontendCheat(FrontendCheats& fc, CheatList& list, unsigned index, bool enabled,
                      std::string_view codes) {
    // The frontend numbers its entries from 0 up; one far beyond that is no entry of it.
    constexpr unsigned kMaxEntries = 1u << 16;
    if (index >= kMaxEntries) return false;
    RemoveEntry(fc, list, index);
    if (index >= fc.byIndex.size()) fc.byIndex.resize(index + 1);

    std::vector<CheatEntry> parsed;
    while (!codes.empty()) {
        const size_t plus = codes.find('+');
        const std::string code = Tidy(codes.substr(0, plus));
        codes = plus == std::string_view::npos ? std::string_view{} : codes.substr(plus + 1);
        if (code.empty()) continue;
        std::optional<CheatEntry> entry =
            ParseCheat(code + ",Cheat " + std::to_string(index), "", "");
        if (!entry) return false;
        entry->enabled = enabled ? 1 : 0;
        parsed.push_back(std::move(*entry));
    }
    for (CheatEntry& entry : parsed) {
        fc.byIndex[index].push_back(AppendCheat(list, std::move(entry)));
    }
    return !parsed.empty();
}

void ResetFrontendCheats(FrontendCheats& fc, CheatList& list) {
    for (unsigned i = 0; i < fc.byIndex.size(); ++i) RemoveEntry(fc, list, i);
    fc.byIndex.clear();
}

}  // namespace quil::libretro
