// The command line: "-relaunchmce", "-exitonclose", "-disablestatekeys", then an optional file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quil {

struct CommandLine {
    bool relaunchShell = false;     // "-relaunchmce": accepted; there is no media-centre shell here
    bool exitOnClose = false;       // "-exitonclose": File > Close ends the program
    bool disableStateKeys = false;  // "-disablestatekeys": the digit keys select no state slot
    std::optional<std::string> fileName;
};

// What parsing needs from the outside world; empty members use the real file system and
// ErrorBox.
struct CommandLineEnvironment {
    std::function<bool(const std::string& path)> fileExists;
    std::function<void(const std::string& text)> errorBox;
};

inline constexpr const char* kUnknownOptions = "Unknown options in commandline";

// What `quil --help` prints.
inline constexpr const char* kQuilUsage =
    "usage: quil [-exitonclose] [-disablestatekeys] [-relaunchmce] [FILE]\n"
    "Opens FILE (a .nes cartridge, a .zip holding one, or an .nsf music file) in the window.\n"
    "  -exitonclose       File > Close ends the program\n"
    "  -disablestatekeys  the digit keys do not select save-state slots\n"
    "  -relaunchmce       accepted for compatibility; does nothing\n"
    "  --version          print the version and exit\n"
    "  --help             show this text and exit\n";

// Parses the text after the program name into out (cleared first). True when a file name was
// accepted. Options are matched by prefix, in a fixed order, so "-exitonclosegame.nes" is the
// option followed by the name "game.nes". Unknown options and missing files are reported through
// the error box; the flags read before a fault stay set.
bool ParseCommandLine(std::optional<std::string_view> text, CommandLine& out,
                      const CommandLineEnvironment& env = {});

// The text of this process's arguments (after the toolkit took its own): joined by blanks, an
// argument holding a blank put in double quotes so that the parser reads it as one name.
std::string CommandLineText(int argc, const char* const* argv);

}  // namespace quil
