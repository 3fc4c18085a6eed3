// The player's information screen: title, artist, copyright, song number and elapsed time,
// drawn into the 256 x 240 render buffer (rows 8-231 are shown).
#pragma once

#include <cstdint>
#include <string>

#include "nsf/nsf_font.h"
#include "nsf/nsf_player.h"

namespace quil {

inline constexpr uint32_t kNsfLabelColour = 0x66B7FF;  // red 102, green 183, blue 255
inline constexpr uint32_t kNsfTextColour = 0xFFFFFF;
inline constexpr uint32_t kNsfHintColour = 0x646464;  // grey 100, 100, 100

inline constexpr const char* kNsfHintText = "Use directional pad to change song";

// "Song %02d of %02d" and "%02d:%02d" (minutes and seconds).
std::string NsfSongText(uint32_t song, uint32_t totalSongs);
std::string NsfTimeText(uint32_t seconds);
// "Chips: VRC6 VRC7 FDS MMC5 N163 5B" for the expansion chips a file uses; empty for none.
std::string NsfChipsText(uint8_t expansion);

// Clears the surface to black and draws the screen for the player's current song and time.
void DrawNsfScreen(const NsfPlayer& p, const HostSurface& surface);

}  // namespace quil
