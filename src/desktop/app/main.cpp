// Quil, the desktop program.
#include <cstdio>
#include <cstring>

#include "desktop/app/startup.h"
#include "shell/command_line.h"
#include "shell/version.h"

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: the font and message-bus libraries keep caches until the process ends, which
// the leak checker would report as leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
#endif

int main(int argc, char** argv) {
    // Answered before any window or sound device starts, so they work on any terminal.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Quil %s (%s)\n", quil::kVersionShort, quil::kVersionFull);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(quil::kQuilUsage, stdout);
            return 0;
        }
    }
    return quil::RunQuil(argc, argv);
}
