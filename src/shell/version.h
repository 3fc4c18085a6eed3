// The program's version. CMakeLists.txt reads kVersionFull from here for the project's version, so
// the build, the packages, the window title and --version always agree.
#pragma once

namespace quil {

inline constexpr const char* kVersionFull = "1.2.0.39";
// What the program calls itself: the window title "Quil 1.2", --version.
inline constexpr const char* kVersionShort = "1.2";
// The project's home page: Help > Homepage, the links of the dialogs, the package metadata
// (CMakeLists.txt reads it from here as well; the AppStream file names the same address).
inline constexpr const char* kHomepageUrl = "https://github.com/quil-emulator/quil";

}  // namespace quil
