// The cheats the search finds: the address rule of their "Edit Item" dialog and the work file
// "cheats.wks" that keeps them while the search window is open.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cheats/cheat_list.h"

namespace quil {

inline constexpr const char* kInvalidAddressMessage = "Address is invalid hexadecimal value";
// The longest name "Edit Item" stores.
inline constexpr size_t kFoundCheatNameLength = 127;

// The address of "Edit Item": hexadecimal digits with an optional "0x" prefix (blanks around
// them allowed). Refused: text that is not wholly hexadecimal, an address above $FFFF, and the
// value 0 from any text but one to four zeros (so "0x0000" is refused).
std::optional<uint16_t> ParseFoundCheatAddress(std::string_view text);
// "0x%04X", as the dialog shows an address.
std::string FoundCheatAddressText(uint16_t address);

// The work file in the home folder.
std::filesystem::path CheatWorkFilePath(const std::filesystem::path& home);
// The file's text for the found cheats of the list, in list order: one "%04X-%02X,%s\n" line
// each (address, value, name; line breaks in a name become blanks).
std::string FoundCheatLines(CheatList& list);
// The found cheats a work file's text describes: every line of the form "AAAA-VV,NAME" (address
// and value read as hexadecimal); other lines are skipped. At most kMaxWorkFileCheats are read.
inline constexpr size_t kMaxWorkFileCheats = 1024;
std::vector<CheatEntry> ParseFoundCheatLines(std::string_view text);
// Writes the work file (truncating it). It only has to outlive a crash of the program, so it is
// not flushed to disk. False when it could not be written.
bool WriteCheatWorkFile(const std::filesystem::path& path, std::string_view text);
// Reads the work file (missing or unreadable: nothing; at most 256 KB are read).
std::vector<CheatEntry> ReadCheatWorkFile(const std::filesystem::path& path);

}  // namespace quil
