// Options of a headless run (quil-run's command line, or filled in by tests).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runner/button_script.h"

namespace quil::run {

struct PeekRequest {
    uint16_t address = 0;
    uint32_t length = 1;
};

inline constexpr uint32_t kMaxRewindFrames = 216000;

struct RunOptions {
    std::string file;
    uint32_t frames = 600;
    bool framesGiven = false;
    bool raw = false;                 // FILE is a flat 64 KB memory image loaded at $0000
    std::optional<uint16_t> startPc;  // instead of the reset vector
    std::string traceFile;            // empty: no trace
    uint64_t maxInstructions = 0;     // 0: no limit
    std::vector<PeekRequest> peeks;
    bool printPc = false;
    bool help = false;
    bool version = false;

    // Cartridge runs only.
    std::string screenshotFile;  // PNG of the last frame's visible 256 x 224 picture
    bool frameHash = false;
    bool blargg = false;      // read the test ROM result protocols; stop once a result is known
    bool accurate = false;    // the cycle-accurate timing model
    bool screenText = false;  // print the nametable at $2000 as text
    std::string wavFile;      // the sound of the run
    bool bench = false;       // print the frame rate of the run
    bool noSound = false;
    std::vector<ButtonEntry> buttons;  // controller 1
    std::string saveStateFile;         // written at the end of the run
    std::string loadStateFile;         // restored before the first frame
    std::string homeFolder;            // battery files go to its "saves" folder
    std::vector<std::string> cheats;   // "CODE,NAME" lines, applied from power-up on
    // A movie played as the input (its state is restored at the first frame end; without
    // --frames the run ends when the movie does), or the run's input recorded into a movie.
    std::string movieFile;
    std::string recordMovieFile;
    // The playback of movieFile captured to an AVI file, with FFmpeg's encoder aviCodec
    // (empty: uncompressed).
    std::string aviFile;
    std::string aviCodec;

    // Netplay: the Kaillera server, our nickname, and either the game to create (started once
    // netplayPlayers players are in) or joining the first open game of our ROM.
    std::string netplayServer;
    std::string netplayName;
    std::string netplayCreate;
    bool netplayJoin = false;
    uint32_t netplayPlayers = 2;

    // Play the last rewindFrames frames backwards through the rewind ring at the end of the run;
    // show runAheadFrames frames ahead of every real frame (0-4).
    uint32_t rewindFrames = 0;
    uint32_t runAheadFrames = 0;

    // NSF files.
    int song = 0;  // 1-based; 0 = the file's starting song
};

// Fills options from argv. On failure returns false with a one-line message in error.
bool ParseOptions(int argc, const char* const* argv, RunOptions& options, std::string& error);

const char* UsageText();

}  // namespace quil::run
