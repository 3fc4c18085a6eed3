#include "cheats/cheat_entry.h"

#include <cstdio>

#include "cheats/wildcard_match.h"

namespace quil {
namespace {

// Game Genie letters in the order of their values 0-15.
constexpr std::string_view kGameGenieLetters = "APZLGITYEOXUKSVN";

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> tokens;
    for (;;) {
        const size_t at = text.find(separator);
        tokens.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return tokens;
        text.remove_prefix(at + 1);
    }
}

std::string_view CaptureText(std::string_view text, const WildcardCapture& cap) {
    return text.substr(cap.start, cap.length);
}

// Reads "(????)-(??)" from text into code; false when the shape is not there.
bool ReadRamCode(std::string_view text, RamCode& code) {
    std::vector<WildcardCapture> caps;
    if (WildcardMatch("(?\?\?\?)-(?\?)", text, &caps) != 1) return false;
    code.address = static_cast<uint16_t>(ReadHexPrefix(CaptureText(text, caps[0])));
    code.value = static_cast<uint8_t>(ReadHexPrefix(CaptureText(text, caps[1])));
    return true;
}

bool ReadOptions(std::string_view text, std::vector<CheatOption>& options) {
    const std::vector<std::string_view> tokens = Split(text, ',');
    if (tokens.size() % 2 != 0 || tokens.size() / 2 > kMaxCheatCodes) return false;
    for (size_t i = 0; i < tokens.size(); i += 2) {
        options.push_back(CheatOption{CutText(tokens[i + 1], kCheatOptionLength),
                                      static_cast<uint8_t>(ReadHexPrefix(tokens[i]))});
    }
    return true;
}

// Codes of 6 or 8 Game Genie letters separated by '-' (however many).
bool IsGameGenieText(std::string_view text) {
    for (std::string_view token : Split(text, '-')) {
        if (token.size() != 6 && token.size() != 8) return false;
        if (token.find_first_not_of(kGameGenieLetters) != std::string_view::npos) return false;
    }
    return true;
}

std::string Hex(const char* format, unsigned a, unsigned b = 0) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

}  // namespace

std::string CutText(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    size_t cut = limit;
    while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut));
}

bool DecodeGameGenie(std::string_view text, std::vector<GameGeniePatch>* patches, size_t* count) {
    if (!IsGameGenieText(text)) return false;
    const std::vector<std::string_view> tokens = Split(text, '-');
    if (tokens.size() > kMaxCheatCodes) return false;
    std::vector<GameGeniePatch> decoded;
    for (std::string_view token : tokens) {
        unsigned d[8] = {};
        for (size_t i = 0; i < token.size(); ++i) {
            d[i] = static_cast<unsigned>(kGameGenieLetters.find(token[i]));
        }
        GameGeniePatch patch;
        patch.text = std::string(token);
        patch.address =
            static_cast<uint16_t>(0x8000 + ((d[3] & 7) << 12) + (((d[5] & 7) | (d[4] & 8)) << 8) +
                                  (((d[2] & 7) | (d[1] & 8)) << 4) + ((d[4] & 7) | (d[3] & 8)));
        const unsigned high = (((d[1] & 7) | (d[0] & 8)) << 4) | (d[0] & 7);
        if (token.size() == 8) {
            patch.value = static_cast<uint8_t>(high | (d[7] & 8));
            patch.compare =
                static_cast<uint8_t>((((d[7] & 7) | (d[6] & 8)) << 4) | (d[6] & 7) | (d[5] & 8));
            patch.hasCompare = 1;
        } else {
            patch.value = static_cast<uint8_t>(high | (d[5] & 8));
        }
        decoded.push_back(std::move(patch));
    }
    if (count) *count = decoded.size();
    if (patches) *patches = std::move(decoded);
    return true;
}

std::optional<CheatEntry> ParseCheat(std::string_view codeLine, std::string_view note,
                                     std::string_view options) {
    const size_t comma = codeLine.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string_view codes = codeLine.substr(0, comma);

    CheatEntry entry;
    // Game Genie text is recognised before the raw shape is looked for: the search for
    // "????-??" finds it inside many runs of Game Genie codes (five 6-letter codes, or 8-, 8-,
    // 6- and 6-letter codes), which would misread them as a RAM code.
    if (IsGameGenieText(codes)) {
        entry.kind = kCheatGameGenie;
        if (!DecodeGameGenie(codes, &entry.patches)) return std::nullopt;
    } else if (WildcardMatch("?\?\?\?-?\?", codes) == 1) {
        if (options.empty()) {
            entry.kind = kCheatRaw;
            const std::vector<std::string_view> tokens = Split(codes, ';');
            if (tokens.size() > kMaxCheatCodes) return std::nullopt;
            for (std::string_view token : tokens) {
                RamCode code;
                if (!ReadRamCode(token, code)) return std::nullopt;
                entry.codes.push_back(code);
            }
        } else {
            entry.kind = kCheatValueList;
            RamCode code;
            if (!ReadRamCode(codes, code) || !ReadOptions(options, entry.options)) {
                return std::nullopt;
            }
            entry.codes.push_back(code);
        }
    } else {
        return std::nullopt;
    }
    entry.name = CutText(codeLine.substr(comma + 1), kCheatNameLength);
    entry.note = CutText(note, kCheatNoteLength);
    return entry;
}

CheatCodeText FormatCheatCodes(const CheatEntry& entry) {
    CheatCodeText out;
    switch (entry.kind) {
        case kCheatRaw:
            for (const RamCode& code : entry.codes) {
                if (!out.codes.empty()) out.codes += ';';
                out.codes += Hex("%04X-%02X", code.address, code.value);
            }
            break;
        case kCheatValueList:
            if (!entry.codes.empty()) out.codes = Hex("%04X-?\?", entry.codes[0].address);
            for (const CheatOption& option : entry.options) {
                if (!out.options.empty()) out.options += ',';
                out.options += Hex("%02X", option.value) + "," + option.description;
            }
            break;
        case kCheatGameGenie:
            for (const GameGeniePatch& patch : entry.patches) {
                if (!out.codes.empty()) out.codes += '-';
                out.codes += patch.text;
            }
            break;
        default:
            break;
    }
    return out;
}

std::optional<std::string> CheatDisplayName(const CheatEntry& entry) {
    if (entry.kind == kCheatFound) return std::nullopt;
    if (entry.kind != kCheatValueList || entry.codes.empty()) return entry.name;
    std::string choice = "Unknown";
    for (const CheatOption& option : entry.options) {
        if (option.value == entry.codes[0].value) {
            choice = option.description;
            break;
        }
    }
    return entry.name + " => (" + choice + ")";
}

CheatEntry NewFoundCheat(uint16_t address, uint8_t value, std::string_view name) {
    CheatEntry entry;
    entry.kind = kCheatFound;
    entry.enabled = 1;
    entry.codes.push_back(RamCode{address, value});
    entry.name = CutText(name, kCheatNameLength);
    return entry;
}

}  // namespace quil
