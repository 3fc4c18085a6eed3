// Quil's home folder: the settings file, the cheat database, saves, screenshots, palettes,
// languages, artwork, caches and logs live here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quil {

// What decides where the home folder is; empty strings count as unset.
struct HomeFolderSources {
    std::string quilHome;                    // $QUIL_HOME
    std::filesystem::path executableFolder;  // folder of the running program
    std::string xdgDataHome;                 // $XDG_DATA_HOME
    std::string userHome;                    // $HOME, or the password database's home
    std::filesystem::path currentFolder;     // makes a relative $QUIL_HOME absolute
};

// $QUIL_HOME when set; otherwise the executable's folder when it holds a file named "portable"
// or "Quil.ini"; otherwise $XDG_DATA_HOME/quil, or ~/.local/share/quil when that variable is
// unset or not absolute. The result is always absolute, because the process later changes its
// current folder.
std::filesystem::path ChooseHomeFolder(const HomeFolderSources& sources);
// The sources of this process: its environment and /proc/self/exe.
HomeFolderSources CurrentHomeFolderSources();
// The home folder of this process, chosen once and created when missing (a folder that cannot be
// created is still returned; reading settings then gives the defaults and saving fails).
const std::filesystem::path& HomeFolder();

// The folder of the files that ship with the program (languages, palettes, the manual):
// share/quil beside the folder of the program, both when installed (prefix/bin ->
// prefix/share/quil) and in a build tree (build/src, build/tools -> build/share/quil).
std::filesystem::path ShippedDataFolder(const std::filesystem::path& executableFolder);

// The settings file in a home folder.
std::filesystem::path SettingsFilePath(const std::filesystem::path& home);

// Folder settings such as ".\saves" are relative to the home folder. Both '\' and '/' separate
// the parts of a relative setting, and leading "." parts are dropped, so ".\saves" and
// "./saves" both give home/saves; an empty setting gives the home folder itself. An absolute
// setting (starting with '/') is taken as it stands, since '\' is a legal file-name character.
std::filesystem::path ResolveSettingFolder(const std::filesystem::path& home,
                                           std::string_view setting);
// True when a folder setting is relative to the home folder (the settings dialog shows it as
// "subfolder of program").
bool IsRelativeSettingPath(std::string_view setting);

}  // namespace quil
