#include "runner/run_options.h"

#include <charconv>
#include <string_view>
#include <utility>

namespace quil::run {

namespace {

bool ParseHexAddress(std::string_view text, uint16_t& out) {
    if (text.starts_with('$')) {
        text.remove_prefix(1);
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
    }
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 0xFFFF) {
        return false;
    }
    out = static_cast<uint16_t>(value);
    return true;
}

template <typename T>
bool ParseDecimal(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 10);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

bool ParsePeek(std::string_view text, PeekRequest& out) {
    const size_t colon = text.find(':');
    if (!ParseHexAddress(text.substr(0, colon), out.address)) return false;
    out.length = 1;
    if (colon == std::string_view::npos) return true;
    return ParseDecimal(text.substr(colon + 1), out.length) && out.length >= 1 &&
           out.length <= 0x10000;
}

}  // namespace

const char* UsageText() {
    return "usage: quil-run [options] FILE\n"
           "Runs a cartridge image (.nes, .zip) through the frame loop without a window, or a\n"
           "raw memory image instruction by instruction.\n"
           "  --frames N             run N frames (default 600), or until a result is known\n"
           "  --raw                  FILE is a flat 64 KB memory image (not a cartridge), "
           "loaded at $0000\n"
           "  --start-pc ADDR        start execution at ADDR (hex, e.g. C000) instead of the "
           "reset vector\n"
           "  --trace FILE           write one line per instruction in the column layout of "
           "nestest.log\n"
           "  --max-instructions N   stop after N instructions\n"
           "  --peek ADDR[:LEN]      print LEN bytes from CPU address ADDR at the end\n"
           "  --print-pc             print the final program counter\n"
           "Cartridge runs:\n"
           "  --accurate             run the cycle-accurate timing model instead of the "
           "scanline one\n"
           "  --screenshot FILE      write the last frame's visible 256x224 picture as PNG\n"
           "  --frame-hash           print FNV-1a 64 of the last frame's 240 rows of NES "
           "colour indices\n"
           "  --blargg               read the test ROM result protocols ($6000 status, "
           "zero-page $F8/$F0);\n"
           "                         exit 0 passed, 1 failed, 3 no result\n"
           "  --screen-text          print the nametable at $2000 as 30 lines of text\n"
           "  --wav FILE             write the sound of the run (mono, 44100 Hz, 16-bit)\n"
           "  --bench                print the frames per second of the run\n"
           "  --no-sound             skip sound synthesis\n"
           "  --buttons LIST         controller 1 from the end of a frame on: "
           "FRAME:BUTTONS[,...],\n"
           "                         e.g. 30:START,32:,90:A+RIGHT (A B SELECT START UP DOWN "
           "LEFT RIGHT)\n"
           "  --save-state FILE      write a state file at the end of the run\n"
           "  --load-state FILE      restore a state file before the first frame\n"
           "  --home DIR             keep battery files in DIR/saves\n"
           "  --cheat \"CODE,NAME\"    apply a cheat from power-up on (repeatable)\n"
           "  --movie FILE           play a movie (.qmv) as the input: its state is restored "
           "at the end\n"
           "                         of frame 1; without --frames the run ends with the movie\n"
           "  --record-movie FILE    record the run's input (e.g. from --buttons) as a movie, "
           "starting\n"
           "                         at the end of frame 1\n"
           "  --avi FILE             capture the playback of --movie to an AVI file (every "
           "second\n"
           "                         frame at 30 per second, 16-bit 44100 Hz mono sound)\n"
           "  --avi-codec NAME       the AVI's video encoder (FFmpeg's name: rawvideo, ffv1, "
           "huffyuv,\n"
           "                         mjpeg, mpeg4, ...; default rawvideo, uncompressed)\n"
           "Netplay (cartridge runs):\n"
           "  --netplay HOST:PORT    play through a Kaillera server; controller 1 is ours\n"
           "  --netplay-name NICK    our nickname (default: Quil)\n"
           "  --netplay-create GAME  create GAME, wait for the players, start it\n"
           "  --netplay-players N    players to wait for with --netplay-create (default 2)\n"
           "  --netplay-join         join the first open game named after FILE\n"
           "  --rewind N             at the end, go back N frames through the rewind ring "
           "and report\n"
           "                         the frame shown then (no movies)\n"
           "  --run-ahead N          show the frame N (0-4) frames ahead of each real frame\n"
           "NSF files (.nsf):\n"
           "  --song N               play song N (default: the file's starting song); with\n"
           "                         --frames and --wav\n"
           "  --version              print the version and exit\n"
           "  --help                 show this text\n"
           "A raw image also stops when the program counter stops moving (a JMP * trap).\n";
}

bool ParseOptions(int argc, const char* const* argv, RunOptions& options, std::string& error) {
    options = RunOptions{};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The options that take a value read it from the next argument.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        auto bad = [&](std::string_view v) {
            error = "invalid value for " + std::string(arg) + ": " + std::string(v);
            return false;
        };
        std::string_view v;
        if (arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--raw") {
            options.raw = true;
        } else if (arg == "--print-pc") {
            options.printPc = true;
        } else if (arg == "--frame-hash") {
            options.frameHash = true;
        } else if (arg == "--blargg") {
            options.blargg = true;
        } else if (arg == "--accurate") {
            options.accurate = true;
        } else if (arg == "--screen-text") {
            options.screenText = true;
        } else if (arg == "--bench") {
            options.bench = true;
        } else if (arg == "--no-sound") {
            options.noSound = true;
        } else if (arg == "--netplay-join") {
            options.netplayJoin = true;
        } else if (arg == "--netplay" || arg == "--netplay-name" || arg == "--netplay-create") {
            if (!value(v)) return false;
            if (v.empty()) return bad(v);
            std::string& target = arg == "--netplay"        ? options.netplayServer
                                  : arg == "--netplay-name" ? options.netplayName
                                                            : options.netplayCreate;
            target = std::string(v);
        } else if (arg == "--netplay-players") {
            if (!value(v)) return false;
            if (!ParseDecimal(v, options.netplayPlayers) || options.netplayPlayers < 2 ||
                options.netplayPlayers > 16) {
                return bad(v);
            }
        } else if (arg == "--frames") {
            if (!value(v)) return false;
            if (!ParseDecimal(v, options.frames)) return bad(v);
            options.framesGiven = true;
        } else if (arg == "--start-pc") {
            if (!value(v)) return false;
            uint16_t pc = 0;
            if (!ParseHexAddress(v, pc)) return bad(v);
            options.startPc = pc;
        } else if (arg == "--trace") {
            if (!value(v)) return false;
            if (v.empty()) return bad(v);
            options.traceFile = std::string(v);
        } else if (arg == "--max-instructions") {
            if (!value(v)) return false;
            if (!ParseDecimal(v, options.maxInstructions)) return bad(v);
        } else if (arg == "--screenshot" || arg == "--wav" || arg == "--save-state" ||
                   arg == "--load-state" || arg == "--home" || arg == "--movie" ||
                   arg == "--record-movie" || arg == "--avi" || arg == "--avi-codec") {
            if (!value(v)) return false;
            if (v.empty()) return bad(v);
            std::string& target = arg == "--screenshot"     ? options.screenshotFile
                                  : arg == "--wav"          ? options.wavFile
                                  : arg == "--save-state"   ? options.saveStateFile
                                  : arg == "--load-state"   ? options.loadStateFile
                                  : arg == "--movie"        ? options.movieFile
                                  : arg == "--record-movie" ? options.recordMovieFile
                                  : arg == "--avi"          ? options.aviFile
                                  : arg == "--avi-codec"    ? options.aviCodec
                                                            : options.homeFolder;
            target = std::string(v);
        } else if (arg == "--cheat") {
            if (!value(v)) return false;
            if (v.empty()) return bad(v);
            options.cheats.emplace_back(v);
        } else if (arg == "--rewind") {
            if (!value(v)) return false;
            // An hour of frames at most, so the ring's index stays small.
            if (!ParseDecimal(v, options.rewindFrames) || options.rewindFrames > kMaxRewindFrames) {
                return bad(v);
            }
        } else if (arg == "--run-ahead") {
            if (!value(v)) return false;
            if (!ParseDecimal(v, options.runAheadFrames) || options.runAheadFrames > 4) {
                return bad(v);
            }
        } else if (arg == "--song") {
            if (!value(v)) return false;
            uint32_t song = 0;
            if (!ParseDecimal(v, song) || song == 0 || song > 255) return bad(v);
            options.song = static_cast<int>(song);
        } else if (arg == "--buttons") {
            if (!value(v)) return false;
            std::string why;
            if (!ParseButtonScript(v, options.buttons, why)) {
                error = "invalid value for --buttons: " + why;
                return false;
            }
        } else if (arg == "--peek") {
            if (!value(v)) return false;
            PeekRequest peek;
            if (!ParsePeek(v, peek)) return bad(v);
            options.peeks.push_back(peek);
        } else if (arg.starts_with("-") && arg.size() > 1) {
            error = "unknown option " + std::string(arg);
            return false;
        } else if (options.file.empty()) {
            options.file = std::string(arg);
        } else {
            error = "more than one FILE given: " + std::string(arg);
            return false;
        }
    }
    if (options.help || options.version) return true;
    if (options.file.empty()) {
        error = "no FILE given";
        return false;
    }
    if (!options.movieFile.empty() && !options.recordMovieFile.empty()) {
        // One movie at a time, in one direction.
        error = "--movie and --record-movie cannot be combined";
        return false;
    }
    if ((!options.aviFile.empty() || !options.aviCodec.empty()) && options.movieFile.empty()) {
        // A capture records a movie's playback.
        error = std::string(options.aviFile.empty() ? "--avi-codec" : "--avi") + " needs --movie";
        return false;
    }
    if (!options.aviCodec.empty() && options.aviFile.empty()) {
        error = "--avi-codec needs --avi";
        return false;
    }
    if (!options.netplayServer.empty() && options.netplayCreate.empty() == !options.netplayJoin) {
        error = "--netplay needs one of --netplay-create GAME and --netplay-join";
        return false;
    }
    if (options.netplayServer.empty() && (!options.netplayCreate.empty() || options.netplayJoin)) {
        error = "--netplay-create and --netplay-join need --netplay HOST:PORT";
        return false;
    }
    if (options.rewindFrames != 0 &&
        !(options.movieFile.empty() && options.recordMovieFile.empty() &&
          options.netplayServer.empty())) {
        // A movie's or a netplay game's input runs forwards only: no rewinding while one runs.
        error = "--rewind cannot be combined with a movie or netplay";
        return false;
    }
    if (options.raw) {
        // A raw image has no picture, sound, controllers or cartridge to report on.
        const std::pair<bool, const char*> cartridgeOnly[] = {
            {!options.screenshotFile.empty(), "--screenshot"},
            {options.frameHash, "--frame-hash"},
            {options.blargg, "--blargg"},
            {options.accurate, "--accurate"},
            {options.screenText, "--screen-text"},
            {!options.wavFile.empty(), "--wav"},
            {options.bench, "--bench"},
            {!options.buttons.empty(), "--buttons"},
            {!options.saveStateFile.empty(), "--save-state"},
            {!options.loadStateFile.empty(), "--load-state"},
            {!options.homeFolder.empty(), "--home"},
            {!options.cheats.empty(), "--cheat"},
            {options.song != 0, "--song"},
            {!options.movieFile.empty(), "--movie"},
            {!options.recordMovieFile.empty(), "--record-movie"},
            {!options.netplayServer.empty(), "--netplay"},
            {options.rewindFrames != 0, "--rewind"},
            {options.runAheadFrames != 0, "--run-ahead"},
        };
        for (const auto& [given, name] : cartridgeOnly) {
            if (given) {
                error = std::string(name) + " needs a cartridge, not a --raw image";
                return false;
            }
        }
    }
    return true;
}

}  // namespace quil::run
