#include "shell/manual_file.h"

#include "platform/home_folder.h"

namespace quil {

std::optional<std::filesystem::path> FindManual(const std::filesystem::path& home,
                                                const std::filesystem::path& executableFolder) {
    const std::filesystem::path candidates[] = {
        home / "readme.html",
        executableFolder / "readme.html",
        ShippedDataFolder(executableFolder) / "readme.html",
        executableFolder.parent_path() / "share" / "doc" / "quil" / "readme.html",
    };
    for (const auto& path : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return std::nullopt;
}

}  // namespace quil
