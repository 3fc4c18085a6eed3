// Where the user's manual (readme.html) is: it ships with the program.
#pragma once

#include <filesystem>
#include <optional>

namespace quil {

// The first readme.html found in the home folder (a portable copy), beside the executable, or in
// the installed data folders (share/quil, share/doc/quil). None when there is none.
std::optional<std::filesystem::path> FindManual(const std::filesystem::path& home,
                                                const std::filesystem::path& executableFolder);

}  // namespace quil
