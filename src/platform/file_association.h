// Quil as the handler of .nes files, the freedesktop.org way: the default application for the
// NES ROM type in the user's mimeapps.list, and Quil's desktop entry in the user's applications
// folder.
#pragma once

#include <filesystem>
#include <string>

namespace quil {

inline constexpr const char* kNesMimeType = "application/x-nes-rom";
inline constexpr const char* kDesktopFileName = "quil.desktop";

struct XdgFolders {
    std::filesystem::path configHome;  // $XDG_CONFIG_HOME, else ~/.config
    std::filesystem::path dataHome;    // $XDG_DATA_HOME, else ~/.local/share
};
// The folders of this process's environment (relative variables are ignored, as the
// base-directory rules say).
XdgFolders CurrentXdgFolders();

// True when quil.desktop is the (first) default application for .nes files in
// configHome/mimeapps.list. A missing or unreadable file gives false.
bool IsAssociated(const XdgFolders& folders);

// Installs quil.desktop (starting the program at its full path) into dataHome/applications
// whatever `on` says; then makes it the default for .nes files (on) or removes only that default
// entry (off). Every other line of mimeapps.list stays as it was; the file is replaced
// atomically. False when a file could not be written.
bool SetAssociation(const XdgFolders& folders, bool on, const std::filesystem::path& program);

// The desktop entry that starts the program at this path with a file ("%f"). The path is quoted
// and escaped so that no character of it can change the command. None (empty) for a path that
// cannot be written in a desktop entry (a line break or NUL).
std::string DesktopEntryText(const std::filesystem::path& program);

// mimeapps.list with the default for .nes set to quil.desktop (on) or removed (off).
std::string WithNesDefault(const std::string& mimeapps, bool on);

}  // namespace quil
