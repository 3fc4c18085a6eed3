// Artwork for the ROM browser's tiles: a picture named like the cartridge with ".jpg" in place
// of its extension, anywhere under the home folder's "artwork" folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

namespace quil {

// The home folder's artwork folder.
std::filesystem::path ArtworkFolder(const std::filesystem::path& home);
// "Game (U).nes" -> "Game (U).jpg"; empty when the name has no '.'.
std::string ArtworkFileName(const std::string& itemText);

// The artwork folder and its sub-folders, read once: file names (letter case ignored) to the
// first file of that name.
class ArtworkIndex {
public:
    explicit ArtworkIndex(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // The picture for an item text, or none. The folder is read at the first call.
    std::optional<std::filesystem::path> Find(const std::string& itemText);
    // Reads the folder again at the next call (after a picture was added).
    void Forget() { built_ = false; }

private:
    std::filesystem::path folder_;
    bool built_ = false;
    std::unordered_map<std::string, std::filesystem::path> byName_;
};

}  // namespace quil
