#include "shell/region_tags.h"

#include <array>
#include <utility>

namespace quil {
namespace {

// Searched in this order; the first tag found anywhere in the name wins.
constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kTags = {{
    {"(U)", "US"},
    {"(J)", "Japan"},
    {"(E)", "Europe"},
    {"(F)", "France"},
    {"(A)", "Australia"},
    {"(I)", "Italy"},
    {"(G)", "German"},
    {"(JU)", "Japan/US"},
    {"(JE)", "Japan/Europe"},
    {"(UE)", "US/Europe"},
    {"(USA)", "US"},
    {"(Japan)", "Japan"},
    {"(Europe)", "Europe"},
    {"(France)", "France"},
    {"(Australia)", "Australia"},
    {"(Italy)", "Italy"},
    {"(Germany)", "German"},
    {"(Japan, USA)", "Japan/US"},
    {"(USA, Europe)", "US/Europe"},
    {"(Japan, Europe)", "Japan/Europe"},
    {"(World)", "World"},
}};

}  // namespace

std::optional<RegionTag> FindRegionTag(std::string_view fileName) {
    for (const auto& [tag, text] : kTags) {
        const size_t at = fileName.find(tag);
        if (at != std::string_view::npos) return RegionTag{at, text};
    }
    return std::nullopt;
}

std::string TileName(std::string_view fileName) {
    const auto tag = FindRegionTag(fileName);
    if (!tag) return std::string(fileName);
    return std::string(fileName.substr(0, tag->position == 0 ? 0 : tag->position - 1));
}

}  // namespace quil
