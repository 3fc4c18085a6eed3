// The cheat database "Quil.cht" (one section per game, named by a checksum of its ROM) and the
// cheats' on/off states, kept per game in the settings file "Quil.ini".
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "cheats/cheat_list.h"
#include "core/cartridge_image.h"

namespace quil {

// Longest values read from the cheat database; a cheat with a longer one is dropped. They cover
// the longest texts a cheat can hold (255 codes, a 128-byte name, 255 options), so everything
// that is saved loads again.
inline constexpr size_t kMaxCodeLineLength = 4096;
inline constexpr size_t kMaxNoteLength = kCheatNoteLength;
inline constexpr size_t kMaxOptionsLength = 65536;

// "%08X-%08X": the XOR of the PRG ROM's 32-bit little-endian words (leaving out the last word
// when it equals the XOR of the words before it) and that of the CHR ROM's (0 without CHR ROM).
std::string GameCheatKey(const CartridgeImage& cart);

std::filesystem::path CheatDatabasePath(const std::filesystem::path& home);
// The settings section holding a game's on/off states.
std::string CheatStateSection(std::string_view gameKey);
// The settings key of a cheat's on/off state: its name, made storable as a key (blanks at the
// ends trimmed, '=' and line breaks replaced, a leading ';' or '[' or an empty name prefixed).
std::string CheatStateKey(std::string_view name);

// Builds the list from the game's section of home/"Quil.cht" and the states in home/"Quil.ini".
// A cheat whose code is missing, too long or does not parse is dropped; the others load. Missing
// or unreadable files give no cheats. No patch is applied here: that happens at power-up.
void LoadGameCheats(CheatList& list, const CartridgeImage& cart, const std::filesystem::path& home);
// Writes the on/off states, and when list.changed the cheats themselves, back. Search-found
// cheats are never written. False when a file could not be written.
bool SaveGameCheats(CheatList& list, const CartridgeImage& cart, const std::filesystem::path& home);
// Frees every cheat of the game that is going away.
void FreeGameCheats(CheatList& list);

}  // namespace quil
