// One cheat: its codes in each of the three forms, the code text grammars and their text forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quil {

enum CheatKind : uint8_t {
    kCheatRaw = 0,        // RAM codes address-value
    kCheatValueList = 1,  // one RAM code whose value is chosen from a list of options
    kCheatFound = 2,      // a RAM code made by the cheat search; never stored in the database
    kCheatGameGenie = 3,  // PRG patches
};

// Lengths kept of the texts of a cheat (bytes; longer texts are cut at a character boundary).
inline constexpr size_t kCheatNameLength = 128;
inline constexpr size_t kCheatNoteLength = 512;
inline constexpr size_t kCheatOptionLength = 128;
// A cheat holds at most this many codes, and a value-list cheat this many options.
inline constexpr size_t kMaxCheatCodes = 255;

struct RamCode {
    uint16_t address = 0;
    uint8_t value = 0;
};

struct CheatOption {
    std::string description;
    uint8_t value = 0;
};

struct GameGeniePatch {
    std::string text;  // the code's letters as entered (6 or 8)
    uint16_t address = 0x8000;
    uint8_t value = 0;
    uint8_t compare = 0;     // byte that must be there for the patch to apply (8 letters)
    uint8_t hasCompare = 0;  // 1 for 8-letter codes
    uint8_t applied = 0;     // 1 while the patch byte is in memory
    uint8_t saved = 0;       // the byte the patch replaced
    // The byte the patch was written into, so removal restores exactly that byte whatever is
    // mapped at the address by then. Valid while applied.
    uint8_t* appliedAt = nullptr;
};

struct CheatEntry {
    std::string name;  // also the key of its on/off state in the settings file
    std::string note;
    uint8_t kind = kCheatRaw;
    uint8_t enabled = 0;
    std::vector<RamCode> codes;           // kinds 0-2; kinds 1 and 2 hold exactly one
    std::vector<CheatOption> options;     // kind 1; codes[0].value is the chosen value
    std::vector<GameGeniePatch> patches;  // kind 3

    size_t codeCount() const { return kind == kCheatGameGenie ? patches.size() : codes.size(); }
};

// Builds a cheat from a code line "CODES,NAME" (the name is everything after the first comma)
// with its note and, for a value-list cheat, its options text "VALUE,DESCRIPTION,...". Code text
// that is a valid Game Genie code gives a Game Genie cheat; otherwise text holding the shape
// "????-??" gives RAM codes ("AAAA-VV;AAAA-VV"; a value list when options are given); anything
// else is read as Game Genie and fails. None when any part does not parse.
std::optional<CheatEntry> ParseCheat(std::string_view codeLine, std::string_view note,
                                     std::string_view options);

// Decodes Game Genie codes separated by '-', each of 6 or 8 upper-case letters of the Game Genie
// alphabet. patches (when given) receives the decoded codes, count (when given) their number.
bool DecodeGameGenie(std::string_view text, std::vector<GameGeniePatch>* patches = nullptr,
                     size_t* count = nullptr);

struct CheatCodeText {
    std::string codes;    // "0300-09;0301-FF", "0075-??" or "SXIOPO-AEAEAE"
    std::string options;  // value-list cheats: "01,Easy,03,Hard"
};
// The text forms ParseCheat reads back; empty for search-found cheats.
CheatCodeText FormatCheatCodes(const CheatEntry& entry);

// The text shown for a cheat in the cheat tree: its name, or for a value-list cheat
// "NAME => (OPTION)" with the description of the chosen value ("Unknown" when none has it).
// None for search-found cheats.
std::optional<std::string> CheatDisplayName(const CheatEntry& entry);

// A search-found cheat holding address at value, switched on.
CheatEntry NewFoundCheat(uint16_t address, uint8_t value, std::string_view name);

// text cut to at most limit bytes without splitting a UTF-8 character.
std::string CutText(std::string_view text, size_t limit);

}  // namespace quil
