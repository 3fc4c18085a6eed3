#include "nsf/nsf_headless.h"

#include <memory>

#include "core/console.h"
#include "core/frame_loop.h"
#include "nsf/nsf_player.h"
#include "nsf/nsf_screen.h"
#include "sound/audio_stream.h"

namespace quil {

namespace {

constexpr uint32_t kSampleRate = 44100;

struct WavFile {
    std::FILE* file = nullptr;
    uint16_t channels = 1;
    bool failed = false;
};

void QueueToWav(void* context, const uint8_t* bytes, uint32_t count) {
    auto* wav = static_cast<WavFile*>(context);
    if (std::fwrite(bytes, 1, count, wav->file) != count) wav->failed = true;
}

// Writes the header with the sizes of what was written and closes the file.
bool FinishWav(WavFile& wav) {
    std::fflush(wav.file);
    const long size = std::ftell(wav.file);
    const uint32_t dataSize = size > 44 ? static_cast<uint32_t>(size - 44) : 0;
    const auto header = WavHeader(wav.channels, kSampleRate, 16, dataSize + 36, dataSize);
    const bool ok = std::fseek(wav.file, 0, SEEK_SET) == 0 &&
                    std::fwrite(header.data(), 1, header.size(), wav.file) == header.size();
    const bool closed = std::fclose(wav.file) == 0;
    wav.file = nullptr;
    return ok && closed && !wav.failed;
}

void Line(std::FILE* out, const std::string& text) {
    if (out) std::fprintf(out, "%s\n", text.c_str());
}

}  // namespace

int RunNsfHeadless(const std::string& path, int song, uint32_t frames, const std::string& wavPath,
                   std::FILE* out, bool stereo) {
    auto console = std::make_unique<Console>();
    Console& c = *console;
    NsfPlayer player;
    const bool loaded =
        LoadNsf(c, player, path, [out](const std::string& text) { Line(out, text); });
    if (!loaded) {
        Line(out, "Error: Failed to load NSF");
        return 2;
    }
    const size_t slash = path.find_last_of('/');
    Line(out, "Loaded - [ " + (slash == std::string::npos ? path : path.substr(slash + 1)) + " ]");

    if (song != 0) {
        if (song < 1 || song > player.header.totalSongs) {
            Line(out, "Error: song " + std::to_string(song) + " is not in 1-" +
                          std::to_string(player.header.totalSongs));
            return 2;
        }
        player.currentSong = static_cast<uint32_t>(song - 1);
        StartSong(c, player);
    }

    auto loop = std::make_unique<FrameLoop>();
    WavFile wav;
    wav.channels = stereo ? 2 : 1;
    if (!wavPath.empty()) {
        wav.file = std::fopen(wavPath.c_str(), "wb");
        const auto header = WavHeader(wav.channels, kSampleRate, 16, 0, 0);
        if (!wav.file || std::fwrite(header.data(), 1, header.size(), wav.file) != header.size()) {
            if (wav.file) std::fclose(wav.file);
            Line(out, "Error: cannot write " + wavPath);
            return 2;
        }
        loop->sound = true;
        loop->stereo = stereo;
        loop->audio = {QueueToWav, &wav};
    }

    for (uint32_t f = 0; f < frames; ++f) NsfPlayFrame(c, player, *loop);

    Line(out, NsfSongText(player.currentSong + 1, player.header.totalSongs));
    Line(out, NsfTimeText(NsfElapsedSeconds(player)));
    if (wav.file && !FinishWav(wav)) {
        Line(out, "Error: cannot write " + wavPath);
        return 2;
    }
    return 0;
}

}  // namespace quil
