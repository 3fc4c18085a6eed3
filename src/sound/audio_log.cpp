// dsound.log: one timestamped line per sound-device diagnostic, never shown to the user.
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "sound/audio_stream.h"

namespace quil {

void AudioLog(const std::filesystem::path& folder, const char* format, ...) {
    if (folder.empty()) return;
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Opened and closed per line so a crash loses nothing already logged.
    std::FILE* f = std::fopen((folder / "dsound.log").c_str(), "ab");
    if (!f) return;
    std::fprintf(f, "%04d/%02d/%02d %02d:%02d:%02d  %s\r\n", local.tm_year + 1900, local.tm_mon + 1,
                 local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, message);
    std::fclose(f);
}

}  // namespace quil
