#include "cheats/cheat_database.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "platform/home_folder.h"
#include "platform/ini_file.h"

namespace quil {
namespace {

namespace fs = std::filesystem;

uint32_t Word(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// XOR of the whole 32-bit words of data; with skipSelfXor, a last word equal to the XOR of the
// words before it is left out.
uint32_t XorWords(const uint8_t* data, size_t size, bool skipSelfXor) {
    const size_t words = data ? size / 4 : 0;
    if (words == 0) return 0;
    uint32_t x = 0;
    for (size_t i = 0; i + 1 < words; ++i) x ^= Word(data + 4 * i);
    const uint32_t last = Word(data + 4 * (words - 1));
    return skipSelfXor && last == x ? x : x ^ last;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The INI module stores no line breaks or NUL in a value: they become blanks.
std::string LineSafe(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        if (ch == '\r' || ch == '\n' || ch == '\0') ch = ' ';
    }
    return out;
}

std::string Numbered(const char* key, size_t i) {
    return key + std::to_string(i);
}

std::optional<std::string> ReadLimited(const IniFile& ini, std::string_view section,
                                       const std::string& key, size_t limit) {
    std::optional<std::string> text = ini.GetText(section, key);
    if (text && text->size() > limit) return std::nullopt;
    return text ? text : std::string();
}

// What is written for one cheat.
struct StoredCheat {
    std::string codeLine;
    std::string note;
    std::string options;
    std::string stateKey;
    std::optional<int32_t> state;  // none when switched off
};

}  // namespace

std::string GameCheatKey(const CartridgeImage& cart) {
    const size_t prgSize = std::min<size_t>(size_t{cart.prgBanks} * 16384, cart.prgSize);
    const size_t chrSize = std::min<size_t>(size_t{cart.chrBanks} * 8192, cart.chrSize);
    char key[32];
    std::snprintf(key, sizeof key, "%08X-%08X", XorWords(cart.prg, prgSize, true),
                  XorWords(cart.chr, chrSize, false));
    return key;
}

fs::path CheatDatabasePath(const fs::path& home) {
    return home / "Quil.cht";
}

std::string CheatStateSection(std::string_view gameKey) {
    return "cheats:" + std::string(gameKey);
}

std::string CheatStateKey(std::string_view name) {
    std::string key(name);
    for (char& ch : key) {
        if (ch == '=' || ch == '\r' || ch == '\n' || ch == '\0') ch = '_';
    }
    const auto first = std::find_if_not(key.begin(), key.end(), IsBlank);
    key.erase(key.begin(), first);
    while (!key.empty() && IsBlank(key.back())) key.pop_back();
    if (key.empty() || key.front() == ';' || key.front() == '[')
        return std::string("_").append(key);
    return key;
}

void LoadGameCheats(CheatList& list, const CartridgeImage& cart, const fs::path& home) {
    const std::string key = GameCheatKey(cart);
    const std::string stateSection = CheatStateSection(key);
    IniFile database, settings;
    if (LoadIniFile(CheatDatabasePath(home), database) != IniLoad::kLoaded) database = IniFile();
    if (LoadIniFile(SettingsFilePath(home), settings) != IniLoad::kLoaded) settings = IniFile();

    std::vector<std::unique_ptr<CheatEntry>> entries;
    // Every number is looked at: a gap left by a hand edit loses only the missing cheat.
    for (size_t i = 0; i < kMaxStoredCheats; ++i) {
        const std::optional<std::string> code =
            ReadLimited(database, key, Numbered("Code", i), kMaxCodeLineLength);
        if (!code || code->empty()) continue;
        const std::optional<std::string> note =
            ReadLimited(database, key, Numbered("Note", i), kMaxNoteLength);
        const std::optional<std::string> options =
            ReadLimited(database, key, Numbered("Exts", i), kMaxOptionsLength);
        if (!note || !options) continue;
        std::optional<CheatEntry> entry = ParseCheat(*code, *note, *options);
        if (!entry) continue;
        const int32_t state = settings.GetInt(stateSection, CheatStateKey(entry->name), -1);
        if (state != -1) {
            entry->enabled = state & 1;
            if (entry->kind == kCheatValueList) {
                entry->codes[0].value = static_cast<uint8_t>(state >> 1);
            }
        }
        entries.push_back(std::make_unique<CheatEntry>(std::move(*entry)));
    }
    SetCheatEntries(list, std::move(entries));
}

bool SaveGameCheats(CheatList& list, const CartridgeImage& cart, const fs::path& home) {
    const std::string key = GameCheatKey(cart);
    const std::string stateSection = CheatStateSection(key);

    std::vector<StoredCheat> stored;
    bool changed = false;
    {
        std::lock_guard lock(list.mutex);
        changed = list.changed;
        for (const auto& e : list.entries) {
            if (stored.size() == kMaxStoredCheats) break;
            // Search-found cheats live only while the search window is open.
            if (e->kind == kCheatFound) continue;
            const CheatCodeText text = FormatCheatCodes(*e);
            StoredCheat s;
            s.codeLine = LineSafe(text.codes + "," + e->name);
            s.note = LineSafe(e->note);
            s.options = LineSafe(text.options);
            s.stateKey = CheatStateKey(e->name);
            if (e->enabled) {
                const bool valueList = e->kind == kCheatValueList && !e->codes.empty();
                s.state = valueList ? e->codes[0].value * 2 + 1 : 1;
            }
            stored.push_back(std::move(s));
        }
    }

    bool ok = UpdateIniFile(SettingsFilePath(home), [&](IniFile& ini) {
        ini.DeleteSection(stateSection);
        // The section starts empty, so a cheat switched off needs no line; two cheats of one
        // name share a key, which stays on when either is on.
        for (const StoredCheat& s : stored) {
            if (s.state) ini.SetInt(stateSection, s.stateKey, *s.state);
        }
        return true;
    });

    // The database is rewritten only when the list was changed, so unparsable cheats of a
    // hand-written section survive until the user edits the game's cheats.
    if (changed) {
        const bool written = UpdateIniFile(CheatDatabasePath(home), [&](IniFile& db) {
            if (stored.empty()) {
                db.DeleteSection(key);
                return true;
            }
            db.SetText(key, "Name", LineSafe(cart.romBaseName));
            for (size_t i = 0; i < kMaxStoredCheats; ++i) {
                const std::string code = Numbered("Code", i), note = Numbered("Note", i),
                                  exts = Numbered("Exts", i);
                if (i >= stored.size()) {
                    db.DeleteKey(key, code);
                    db.DeleteKey(key, note);
                    db.DeleteKey(key, exts);
                    continue;
                }
                const StoredCheat& s = stored[i];
                db.SetText(key, code, s.codeLine);
                if (s.note.empty()) {
                    db.DeleteKey(key, note);
                } else {
                    db.SetText(key, note, s.note);
                }
                if (s.options.empty()) {
                    db.DeleteKey(key, exts);
                } else {
                    db.SetText(key, exts, s.options);
                }
            }
            return true;
        });
        ok = written && ok;
    }
    return ok;
}

void FreeGameCheats(CheatList& list) {
    ClearCheatList(list);
}

}  // namespace quil
