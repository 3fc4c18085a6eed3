#include "runner/headless_run.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "cheats/rom_patches.h"
#include "core/battery_ram.h"
#include "core/bus.h"
#include "core/cartridge.h"
#include "core/cycle_frame_loop.h"
#include "core/flat_memory.h"
#include "core/power_up.h"
#include "core/rewind_ring.h"
#include "core/rom_loader.h"
#include "core/run_ahead.h"
#include "core/state_file.h"
#include "cpu/cpu.h"
#include "cpu/cpu_trace.h"
#include "nsf/nsf_headless.h"
#include "runner/frame_report.h"
#include "runner/wav_writer.h"
#include "video/avi_capture.h"
#include "video/frame_presenter.h"
#include "video/png_writer.h"

namespace quil::run {

namespace {

// Without a picture unit a raw image's frame is the CPU time of one NTSC frame.
constexpr int64_t kRawCyclesPerFrame = 29781;
// The reset sequence has taken seven cycles when the first instruction starts.
constexpr int64_t kPowerUpCycles = 7;

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

void Print(std::FILE* f, const std::string& line) {
    if (f) std::fprintf(f, "%s\n", line.c_str());
}

int Fail(std::FILE* err, const std::string& message) {
    Print(err, "quil-run: " + message);
    return kExitError;
}

// Reads at most limit + 1 bytes, so an oversized file (or an endless device) is noticed
// without reading it all. False when the file cannot be opened or read (e.g. a directory).
bool ReadFile(const std::string& path, size_t limit, std::vector<uint8_t>& out) {
    FilePtr file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return false;
    out.clear();
    uint8_t buffer[65536];
    while (out.size() <= limit) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        out.insert(out.end(), buffer, buffer + n);
        if (n < sizeof buffer) break;
    }
    return !std::ferror(file.get());
}

// Per-instruction stepping in place of RunCycles, for traces and instruction limits. The CYC
// column counts whole cycles since power-up: the cycles paid for by finished slices plus the
// console's counter.
struct Stepper {
    std::FILE* trace = nullptr;
    uint64_t maxInstructions = 0;  // 0: none
    uint64_t count = 0;
    int64_t sliceBase = kPowerUpCycles << 16;  // 16.16
    bool stopped = false;
};

void SteppedSlice(Console& c, int32_t target, void* context) {
    Stepper& s = *static_cast<Stepper*>(context);
    if (s.stopped) return;
    do {
        if (s.maxInstructions != 0 && s.count >= s.maxInstructions) {
            s.stopped = true;
            return;
        }
        if (s.trace) {
            const std::string line = FormatTraceLine(c, (s.sliceBase + c.cpu.cycles) >> 16);
            std::fprintf(s.trace, "%s\n", line.c_str());
        }
        StepInstruction(c);
        ++s.count;
    } while (c.cpu.cycles < target);
    c.cpu.cycles -= target;
    s.sliceBase += target;
}

// The same for the cycle-accurate model, before each instruction; its clock counts the cycles.
bool SteppedInstruction(Console& c, void* context) {
    Stepper& s = *static_cast<Stepper*>(context);
    if (s.maxInstructions != 0 && s.count >= s.maxInstructions) {
        s.stopped = true;
        return false;
    }
    if (s.trace && !c.clock.interruptDue) {
        const std::string line = FormatTraceLine(c, static_cast<int64_t>(c.clock.cpuCycle));
        std::fprintf(s.trace, "%s\n", line.c_str());
    }
    ++s.count;
    return true;
}

// Where the frame loop's sound blocks go: counted, and written to the WAV file if any.
// While a movie plays they also go to the AVI capture, if any.
struct AudioCapture {
    WavWriter* wav = nullptr;
    uint64_t bytes = 0;
    AviCapture* avi = nullptr;
    const Movie* movie = nullptr;
};

void QueueToCapture(void* context, const uint8_t* bytes, uint32_t count) {
    AudioCapture& a = *static_cast<AudioCapture*>(context);
    a.bytes += count;
    if (a.wav) a.wav->Append(bytes, count);
    if (a.avi && a.movie && a.movie->open()) WriteAudioBlock(*a.avi, bytes, count);
}

// The picture a display would present, for the AVI capture: the visible lines through the
// master palette, as the presenter draws a frame of colour indices.
void CaptureFrame(const Console& c, AviCapture& avi, std::vector<uint32_t>& picture) {
    DrawColourIndices(c, kAviFirstLine, kAviHeight, picture.data());
    WriteVideoFrame(avi, picture.data() + kAviFirstLine * kAviWidth, kRenderPitch);
}

// Follows a test ROM's $6000 status block from frame end to frame end: presses reset when the
// ROM asks for it (after at least 100 ms of emulated time) and keeps the final result.
struct StatusWatch {
    uint32_t resetDelayFrames = 6;
    uint32_t framesWaited = 0;
    bool resetArmed = false;
    bool waitingForRestart = false;  // reset pressed; the block still reads $81 until rewritten

    // True once the result is known.
    bool FrameEnd(Session& s) {
        Console& c = *s.console;
        const StatusReading r = ReadStatusBlock(c);
        if (r.state != StatusBlock::kResetRequested) {
            resetArmed = false;
            waitingForRestart = false;
        }
        switch (r.state) {
            case StatusBlock::kDone:
                s.outcome.result = r.result;
                return true;
            case StatusBlock::kResetRequested:
                if (waitingForRestart) break;
                if (!resetArmed) {
                    resetArmed = true;
                    framesWaited = 0;
                }
                if (++framesWaited >= resetDelayFrames) {
                    PowerUp(c, kReset);
                    PrepareFrameLoop(c, s.loop);
                    ++s.outcome.resets;
                    resetArmed = false;
                    waitingForRestart = true;
                }
                break;
            default:
                break;
        }
        return false;
    }
};

// Opens the cartridge through the loader, which reports "Loaded - [ name ]" or its error.
// The loader's lines go to out on success and to err on failure.
bool LoadCartridge(Session& s, std::FILE* out, std::FILE* err) {
    Console& c = *s.console;
    if (!s.options.homeFolder.empty()) {
        const std::filesystem::path saves = std::filesystem::path(s.options.homeFolder) / "saves";
        std::error_code ec;
        std::filesystem::create_directories(saves, ec);
        if (!std::filesystem::is_directory(saves, ec)) {
            Fail(err, "cannot create " + saves.string());
            return false;
        }
        c.saveFolder = saves.string();
    }
    c.model = s.options.accurate ? TimingModel::kCycleAccurate : TimingModel::kScanline;
    char* text = nullptr;
    size_t size = 0;
    std::FILE* messages = open_memstream(&text, &size);
    bool cheatsOk = true;
    auto loadCheats = [&](Console& console) {
        AttachCheatList(console, s.cheats);
        for (const std::string& line : s.options.cheats) {
            if (!AddCheatFromCommandLine(s.cheats, line)) {
                Fail(err, "invalid cheat: " + line);
                cheatsOk = false;
            }
        }
    };
    const bool loaded = LoadRomFileHeadless(
        c, s.options.file, messages ? messages : out, kRegionAutomatic, true,
        s.options.cheats.empty() ? std::function<void(Console&)>() : loadCheats);
    if (messages) std::fclose(messages);
    const std::string said = text ? std::string(text, size) : std::string();
    std::free(text);
    std::FILE* to = loaded ? out : err;
    if (to) std::fputs(said.c_str(), to);
    if (!loaded && said.empty()) Fail(err, "cannot load " + s.options.file);
    if (!loaded || !cheatsOk) return false;

    c.isPal = c.cart.region == static_cast<uint32_t>(kRegionPal);
    if (!s.options.loadStateFile.empty() && !LoadStateFile(c, s.options.loadStateFile)) {
        Print(err, "State not found or invalid: " + s.options.loadStateFile);
        return false;
    }
    return true;
}

bool LoadRaw(Session& s, std::FILE* err) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(s.options.file, kFlatMemorySize, bytes)) {
        Fail(err, "cannot read " + s.options.file);
        return false;
    }
    if (bytes.size() > kFlatMemorySize) {
        Fail(err, s.options.file + ": a raw memory image holds at most 64 KB");
        return false;
    }
    Console& c = *s.console;
    s.flat.assign(kFlatMemorySize, 0);
    std::copy(bytes.begin(), bytes.end(), s.flat.begin());
    MapFlatMemory(c, s.flat.data());
    c.cpu = CpuState{};
    c.cpu.S = 0xFD;
    c.cpu.P = 0x34;
    c.cpu.PC = s.flat[0xFFFC] | (s.flat[0xFFFD] << 8);
    return true;
}

// A raw image runs instruction by instruction until a limit or a trap: the program counter not
// moving across an instruction (JMP * or a branch to itself) means the program is done.
void ExecuteRaw(Session& s, std::FILE* trace) {
    Console& c = *s.console;
    const bool frameBound = s.options.framesGiven;
    const int64_t cycleBudget = kPowerUpCycles + int64_t{s.options.frames} * kRawCyclesPerFrame;
    int64_t cycle = kPowerUpCycles;
    uint64_t& n = s.outcome.instructions;
    for (;; ++n) {
        if (s.options.maxInstructions != 0 && n >= s.options.maxInstructions) break;
        if (frameBound && cycle >= cycleBudget) break;
        if (trace) {
            const std::string line = FormatTraceLine(c, cycle);
            std::fprintf(trace, "%s\n", line.c_str());
        }
        const uint32_t before = c.cpu.PC;
        StepFlatInstruction(c);
        DrainCycles(c, cycle);
        if (c.cpu.PC == before) {
            ++n;
            break;
        }
    }
    s.outcome.frames = static_cast<uint64_t>((cycle - kPowerUpCycles) / kRawCyclesPerFrame);
}

// Between frames, in the emulation thread's order: the controllers are read, the movie records
// them or replaces them, then the run's own checks. False ends the run.
bool FrameEnd(Session& s, StatusWatch& watch) {
    Console& c = *s.console;
    c.ports.padState[0] = ButtonsAfterFrame(s.options.buttons, s.outcome.frames);
    if (s.netplay) s.netplay->FrameEnd(c, c.ports.padState[0]);
    if (s.movie) {
        s.movie->MovieFrame(c);
        if (s.movie->lastEnd() == MovieEnd::kInvalid) return false;
    }
    if (s.options.blargg && watch.FrameEnd(s)) return false;
    return true;
}

// The movie of --movie or --record-movie. Its messages go to out ("Movie finished") or err
// ("Invalid movie format"); the playback percentage is left out.
std::unique_ptr<Movie> MakeMovie(std::FILE* out, std::FILE* err) {
    MovieHost host;
    host.showStatus = [out, err](const char* text) {
        if (std::strcmp(text, kInvalidMovieText) == 0) {
            Print(err, text);
        } else if (std::strncmp(text, "Movie playback", 14) != 0) {
            Print(out, text);
        }
    };
    return std::make_unique<Movie>(std::move(host));
}

// Runs the cartridge's frames. Games wait for NMI in JMP * loops, so a trap ends nothing here.
void ExecuteCartridge(Session& s, std::FILE* trace, WavWriter* wav, AviCapture* avi,
                      std::FILE* err) {
    Console& c = *s.console;
    FrameLoop& loop = s.loop;
    PrepareFrameLoop(c, loop);
    AudioCapture audio{wav, 0, avi, s.movie.get()};
    std::vector<uint32_t> picture(avi ? 256 * 240 : 0);
    loop.sound = !s.options.noSound;
    loop.audio = {QueueToCapture, &audio};
    Stepper stepper{trace, s.options.maxInstructions};
    if (trace || s.options.maxInstructions != 0) {
        loop.runSlice = SteppedSlice;
        loop.beforeInstruction = SteppedInstruction;
        loop.sliceContext = &stepper;
    }
    StatusWatch watch;
    watch.resetDelayFrames = c.isPal ? 5 : 6;
    // The ring keeps the frames to go back and the state before them.
    RewindRing rewind;
    if (s.options.rewindFrames != 0) {
        ConfigureRewind(rewind, s.options.rewindFrames + 1);
        PushRewindState(rewind, c);
    }
    RunAhead ahead;
    ConfigureRunAhead(ahead, s.options.runAheadFrames);

    // A movie played without --frames runs until its last record has been used.
    const bool untilMovieEnds = s.movie && s.movie->playing() && !s.options.framesGiven;
    const auto start = std::chrono::steady_clock::now();
    while (untilMovieEnds ? s.movie->open() : s.outcome.frames < s.options.frames) {
        if (c.model == TimingModel::kCycleAccurate) {
            RunCycleFrame(c, loop);
        } else {
            while (!RunScanline(c, loop) && !stepper.stopped) {
            }
        }
        if (stepper.stopped) break;
        ++s.outcome.frames;
        if (avi && s.movie && s.movie->open()) CaptureFrame(c, *avi, picture);
        if (!FrameEnd(s, watch)) break;
        PushRewindState(rewind, c);
        RunAheadFrames(ahead, c, loop);
    }
    if (s.options.rewindFrames != 0 && !stepper.stopped) {
        const uint32_t back = StepBack(rewind, c, loop, s.options.rewindFrames);
        if (back < s.options.rewindFrames) {
            Print(err, "quil-run: rewound " + std::to_string(back) + " of " +
                           std::to_string(s.options.rewindFrames) + " frames");
        }
    }
    s.outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (s.options.blargg && !s.outcome.result) s.outcome.result = ReadZeroPageResult(c);
    s.outcome.instructions = stepper.count;
    s.outcome.audioBytes = audio.bytes;
    loop.runSlice = nullptr;
    loop.beforeInstruction = nullptr;
    loop.sliceContext = nullptr;
    loop.audio = {};
}

// Reports in a fixed order; returns false when an output file could not be written.
bool Report(Session& s, std::FILE* out, std::FILE* err) {
    Console& c = *s.console;
    const RunOptions& o = s.options;
    bool ok = true;
    if (o.blargg) Print(out, s.outcome.result ? FormatResult(*s.outcome.result) : "result: none");
    if (o.frameHash) {
        char line[40];
        std::snprintf(line, sizeof line, "frame-hash: %016llx",
                      static_cast<unsigned long long>(FrameHash(c)));
        Print(out, line);
    }
    if (o.screenText && out) std::fputs(ScreenText(c).c_str(), out);
    if (!o.screenshotFile.empty() && !WritePngFile(o.screenshotFile, VisiblePicture(c))) {
        ok = false;
        Fail(err, "cannot write " + o.screenshotFile);
    }
    if (o.bench) {
        char line[48];
        const double fps = s.outcome.seconds > 0 ? s.outcome.frames / s.outcome.seconds : 0;
        std::snprintf(line, sizeof line, "fps: %.1f", fps);
        Print(out, line);
    }
    for (const PeekRequest& peek : o.peeks) {
        char head[16];
        std::snprintf(head, sizeof head, "peek %04X:", peek.address);
        std::string line = head;
        for (uint32_t i = 0; i < peek.length; ++i) {
            const uint16_t a = static_cast<uint16_t>(peek.address + i);
            const uint8_t b = s.flat.empty() ? ReadBus(c, a) : PeekFlatMemory(c, a);
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", b);
            line += hex;
        }
        Print(out, line);
    }
    if (o.printPc) {
        char line[16];
        std::snprintf(line, sizeof line, "pc: %04X", static_cast<unsigned>(c.cpu.PC & 0xFFFF));
        Print(out, line);
    }
    if (!o.saveStateFile.empty() && !SaveStateFile(c, o.saveStateFile)) {
        ok = false;
        Print(err, "Unable to save state: " + o.saveStateFile);
    }
    return ok;
}

int ExitCodeFor(const Session& s) {
    if (!s.options.blargg) return kExitOk;
    if (!s.outcome.result) return kExitNoResult;
    return s.outcome.result->passed ? kExitOk : kExitTestFailed;
}

}  // namespace

namespace {

bool IsNsfPath(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ext == ".nsf";
}

}  // namespace

Session::Session(RunOptions runOptions) : options(std::move(runOptions)) {}

int Run(Session& s, std::FILE* out, std::FILE* err) {
    s.outcome = RunOutcome{};
    const RunOptions& o = s.options;
    s.outcome.exitCode = kExitError;
    if (!o.raw && IsNsfPath(o.file) && (!o.movieFile.empty() || !o.recordMovieFile.empty())) {
        return Fail(err, "movies need a cartridge, not an NSF file");
    }
    if (!o.raw && IsNsfPath(o.file) && (o.rewindFrames != 0 || o.runAheadFrames != 0)) {
        return Fail(err, "--rewind and --run-ahead need a cartridge, not an NSF file");
    }
    if (!o.raw && IsNsfPath(o.file)) {
        s.outcome.exitCode = RunNsfHeadless(o.file, o.song, o.frames, o.wavFile, out);
        return s.outcome.exitCode;
    }
    if (o.song != 0) return Fail(err, "--song needs an NSF file");
    // Output files first, so a run that cannot keep its results does not start.
    FilePtr trace(nullptr, std::fclose);
    if (!o.traceFile.empty()) {
        trace.reset(std::fopen(o.traceFile.c_str(), "w"));
        if (!trace) return Fail(err, "cannot write " + o.traceFile);
    }
    WavWriter wav;
    if (!o.wavFile.empty() && !wav.Open(o.wavFile)) return Fail(err, "cannot write " + o.wavFile);
    s.movie.reset();
    if (!o.recordMovieFile.empty()) {
        s.movie = MakeMovie(out, err);
        if (!s.movie->RecordMovie(o.recordMovieFile)) {
            return Fail(err, "cannot write " + o.recordMovieFile);
        }
    }

    if (o.raw ? !LoadRaw(s, err) : !LoadCartridge(s, out, err)) return kExitError;
    Console& c = *s.console;
    if (!o.movieFile.empty()) {
        s.movie = MakeMovie(out, err);
        const int64_t length = EstimateMovieLength(o.movieFile, c.cart.boardRamKind).value_or(0);
        if (!s.movie->PlayMovie(o.movieFile, length))
            return Fail(err, "cannot read " + o.movieFile);
    }
    AviCapturePtr avi;
    if (!o.aviFile.empty()) {
        AviCompression compression;
        if (!o.aviCodec.empty()) compression.codec = o.aviCodec;
        avi = OpenAviCapture(o.aviFile, 1);
        if (!avi) return Fail(err, "cannot write " + o.aviFile);
        if (!ChooseCompression(*avi, compression)) {
            return Fail(err, "video encoder not available for AVI: " + compression.codec);
        }
    }
    if (o.startPc) {
        // Entering at a given address as test programs expect it (nestest): I set, no B bit.
        c.cpu.PC = *o.startPc;
        c.cpu.P = 0x24;
    }

    if (!o.netplayServer.empty()) {
        s.netplay = std::make_unique<NetplayRun>();
        if (!s.netplay->Begin(o, out, err)) return kExitError;
    }

    bool ok = true;
    if (o.raw) {
        ExecuteRaw(s, trace.get());
    } else {
        ExecuteCartridge(s, trace.get(), o.wavFile.empty() ? nullptr : &wav, avi.get(), err);
    }
    if (avi && !CloseAviCapture(std::move(avi))) {
        ok = false;
        Fail(err, "cannot write " + o.aviFile);
    }
    if (s.netplay) s.netplay->End();

    if (s.movie) {
        // The recording ends with the run, as when the user stops it.
        s.movie->StopMovie();
        if (s.movie->writeFailed()) {
            ok = false;
            Fail(err, "cannot write " + o.recordMovieFile);
        }
        if (s.movie->lastEnd() == MovieEnd::kInvalid) ok = false;
    }
    if (trace && (std::ferror(trace.get()) || std::fflush(trace.get()) != 0)) {
        ok = false;
        Fail(err, "cannot write " + o.traceFile);
    }
    if (!o.wavFile.empty() && !wav.Finish()) {
        ok = false;
        Fail(err, "cannot write " + o.wavFile);
    }
    ok = Report(s, out, err) && ok;
    // The battery file is written when the game closes, as when the user closes it.
    if (!o.raw && (c.cart.flags & kFlagBattery)) SaveBatteryRam(c);
    s.outcome.exitCode = ok ? ExitCodeFor(s) : kExitError;
    return s.outcome.exitCode;
}

int Run(const RunOptions& options, std::FILE* out, std::FILE* err) {
    Session session(options);
    return Run(session, out, err);
}

}  // namespace quil::run
