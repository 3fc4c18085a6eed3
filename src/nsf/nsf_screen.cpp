#include "nsf/nsf_screen.h"

#include <cstdio>

namespace quil {

std::string NsfSongText(uint32_t song, uint32_t totalSongs) {
    char text[48];
    std::snprintf(text, sizeof text, "Song %02u of %02u", song, totalSongs);
    return text;
}

std::string NsfTimeText(uint32_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u", seconds / 60, seconds % 60);
    return text;
}

std::string NsfChipsText(uint8_t expansion) {
    static constexpr const char* kNames[] = {"VRC6", "VRC7", "FDS", "MMC5", "N163", "5B"};
    std::string text;
    for (int bit = 0; bit < 6; ++bit) {
        if (!((expansion >> bit) & 1)) continue;
        text += text.empty() ? "Chips: " : " ";
        text += kNames[bit];
    }
    return text;
}

void DrawNsfScreen(const NsfPlayer& p, const HostSurface& s) {
    FillRect(s, 0, 0, s.width, s.height, 0);

    DrawText(s, 10, 15, "Title:", kNsfLabelColour);
    DrawText(s, 10, 60, "Artist:", kNsfLabelColour);
    DrawText(s, 10, 105, "Copyright:", kNsfLabelColour);

    const NsfHeader& h = p.header;
    DrawText(s, 10, 35, std::string_view(h.title).substr(0, 32), kNsfTextColour);
    DrawText(s, 10, 80, std::string_view(h.artist).substr(0, 32), kNsfTextColour);
    DrawText(s, 10, 125, std::string_view(h.copyright).substr(0, 32), kNsfTextColour);
    DrawText(s, 10, 145, NsfChipsText(h.expansion), kNsfHintColour);
    DrawText(s, 10, 165, NsfSongText(p.currentSong + 1, h.totalSongs), kNsfTextColour);
    DrawText(s, 10, 185, NsfTimeText(NsfElapsedSeconds(p)), kNsfTextColour);

    DrawText(s, 10, 205, kNsfHintText, kNsfHintColour);
}

}  // namespace quil
