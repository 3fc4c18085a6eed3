// Quil, the desktop program.
#include "desktop/app/startup.h"

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: the font and message-bus libraries keep caches until the process ends, which
// the leak checker would report as leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
#endif

int main(int argc, char** argv) {
    return quil::RunQuil(argc, argv);
}
