// Region tags in cartridge file names: "Game (U).nes" is the US release of "Game". The ROM
// browser's tiles show the name before the tag and the region it names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quil {

struct RegionTag {
    size_t position = 0;    // where the tag starts in the file name
    std::string_view text;  // the region it names ("US", "Japan/Europe")
};

// The first tag of the table found in the name (case-sensitive): the short tags "(U)", "(J)",
// "(E)", "(F)", "(A)", "(I)", "(G)", "(JU)", "(JE)", "(UE)" first, then the No-Intro names
// "(USA)", "(Japan)", "(Europe)", "(France)", "(Australia)", "(Italy)", "(Germany)",
// "(Japan, USA)", "(USA, Europe)", "(Japan, Europe)", "(World)".
std::optional<RegionTag> FindRegionTag(std::string_view fileName);

// The name a tile shows: the file name cut before the character in front of its region tag
// ("Game (U).nes" -> "Game"; a name starting with a tag gives ""); without a tag the whole name.
std::string TileName(std::string_view fileName);

}  // namespace quil
