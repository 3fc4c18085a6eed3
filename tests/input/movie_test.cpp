// Movies: a recording played back repeats the game frame for frame, the file is laid out as
// documented, the end and damaged files are reported, and the stop request of the emulation
// thread closes the movie between frames.
#include "input/movie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/frame_loop.h"
#include "core/state_serializer.h"
#include "runner/frame_report.h"
#include "support/cartridge_fixtures.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The scripted controllers: every frame something else is held, so a record fed one frame
// early or late changes the picture.
uint8_t ScriptPad1(int frame) {
    return static_cast<uint8_t>((frame * 37 + (frame >> 2) * 11) ^ (frame & 4 ? 0x90 : 0x06));
}
uint8_t ScriptPad2(int frame) {
    return static_cast<uint8_t>(frame * 5 + 1);
}

// pad_painter shows controller 1 as eight blocks and keeps the last byte it read at $6000.
struct PainterRun {
    std::unique_ptr<Console> c = test::LoadCartridgeConsole(test::TestRomPath("pad_painter.nes"));
    FrameLoop loop;

    PainterRun() {
        if (c) PrepareFrameLoop(*c, loop);
    }
    // One frame, then its frame end: the live controllers, then the movie's step.
    uint64_t Frame(Movie* movie, uint8_t pad1, uint8_t pad2) {
        RunFrame(*c, loop);
        const uint64_t hash = run::FrameHash(*c);
        c->ports.padState = {pad1, pad2};
        if (movie) movie->MovieFrame(*c);
        return hash;
    }
};

struct MovieFixture : ::testing::Test {
    test::TempDir temp;  // one folder per test: the tests may run side by side
    fs::path dir = temp.root();
    fs::path path = dir / "game.qmv";
    std::vector<std::string> statuses;
    std::atomic<int> stops{0};

    MovieHost Host() {
        MovieHost h;
        h.showStatus = [this](const char* text) { statuses.emplace_back(text); };
        h.stopped = [this] { ++stops; };
        return h;
    }

    // Runs warmUp frames, then records `records` frame records with the scripted input; returns
    // the picture hashes of the frames after the one whose end wrote the state, and the state.
    std::vector<uint64_t> Record(int warmUp, int records, std::vector<uint8_t>* state = nullptr) {
        PainterRun run;
        EXPECT_TRUE(run.c);
        if (!run.c) return {};
        int frame = 0;
        for (; frame < warmUp; ++frame) run.Frame(nullptr, ScriptPad1(frame), ScriptPad2(frame));
        Movie movie(Host());
        EXPECT_TRUE(movie.RecordMovie(path.string()));
        // The first frame end writes the state, which holds the controllers it just read.
        RunFrame(*run.c, run.loop);
        run.c->ports.padState = {ScriptPad1(frame), ScriptPad2(frame)};
        ++frame;
        if (state) *state = SaveStateToMemory(*run.c);
        movie.MovieFrame(*run.c);
        EXPECT_TRUE(movie.started());
        std::vector<uint64_t> hashes;
        for (int i = 0; i < records; ++i, ++frame) {
            hashes.push_back(run.Frame(&movie, ScriptPad1(frame), ScriptPad2(frame)));
        }
        // The frame the last record drives.
        RunFrame(*run.c, run.loop);
        hashes.push_back(run::FrameHash(*run.c));
        movie.StopMovie();
        return hashes;
    }
};

TEST_F(MovieFixture, PlaybackRepeatsTheRecordedFramesAndIgnoresTheLiveControllers) {
    const int records = 120;
    const std::vector<uint64_t> recorded = Record(37, records);
    ASSERT_EQ(recorded.size(), size_t{records} + 1);
    EXPECT_GT(std::set<uint64_t>(recorded.begin(), recorded.end()).size(), 20u)
        << "the input must show in the picture for the comparison to mean anything";
    stops = 0;

    // Another console, powered up fresh and some frames into the game with other input.
    PainterRun play;
    ASSERT_TRUE(play.c);
    for (int i = 0; i < 5; ++i) play.Frame(nullptr, 0xFF, 0xFF);
    Movie movie(Host());
    ASSERT_TRUE(movie.PlayMovie(path.string(), 1000));
    play.Frame(&movie, 0x55, 0x55);  // the state is restored here; no record is used
    EXPECT_EQ(movie.frame(), 0);
    std::vector<uint64_t> played;
    for (int i = 0; movie.open() && i < records + 5; ++i) {
        // Live input that would paint other blocks: the records replace it.
        played.push_back(play.Frame(&movie, static_cast<uint8_t>(~ScriptPad1(i)), 0xA5));
    }
    ASSERT_EQ(played.size(), recorded.size());
    for (size_t i = 0; i < played.size(); ++i) {
        ASSERT_EQ(played[i], recorded[i]) << "frame " << i << " after the start";
    }
    EXPECT_EQ(movie.frame(), records);
    EXPECT_EQ(movie.lastEnd(), MovieEnd::kFinished);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), kMovieFinishedText);
    EXPECT_EQ(stops.load(), 1);
}

TEST_F(MovieFixture, FileIsHeaderStateAndTwoBytesPerFrame) {
    std::vector<uint8_t> state;
    Record(10, 100, &state);
    const std::vector<uint8_t> file = ReadAll(path);
    ASSERT_GT(state.size(), 4u);
    ASSERT_EQ(file.size(), 4 + state.size() + 200);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 4),
              (std::vector<uint8_t>{'V', 'M', 'T', 2}));
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 4, file.begin() + 4 + state.size()), state);
    EXPECT_EQ(std::memcmp(file.data() + 4, "QST", 3), 0);
    // Record k holds the controllers read at the frame end after the state's frame, k frames on.
    for (int k = 0; k < 100; ++k) {
        const size_t at = 4 + state.size() + 2 * size_t(k);
        const int frame = 10 + 1 + k;
        ASSERT_EQ(file[at], ScriptPad1(frame)) << "record " << k;
        ASSERT_EQ(file[at + 1], ScriptPad2(frame)) << "record " << k;
    }
}

TEST_F(MovieFixture, PlaybackShowsItsProgressOnOddFrames) {
    Record(3, 6);
    PainterRun play;
    ASSERT_TRUE(play.c);
    Movie movie(Host());
    ASSERT_TRUE(movie.PlayMovie(path.string(), 4));
    for (int i = 0; i < 8; ++i) play.Frame(&movie, 0, 0);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Movie playback: 25%", "Movie playback: 75%",
                                                  "Movie playback: 125%", kMovieFinishedText}));
    EXPECT_FALSE(movie.open());
}

TEST_F(MovieFixture, VersionOneSkipsAWordAfterTheStateAndOtherVersionsPlayAsTwo) {
    std::vector<uint8_t> state;
    Record(4, 3, &state);
    const std::vector<uint8_t> v2 = ReadAll(path);
    const size_t records = 4 + state.size();

    for (uint8_t version : {uint8_t{1}, uint8_t{7}}) {
        SCOPED_TRACE(int{version});
        std::vector<uint8_t> file = v2;
        file[3] = version;
        if (version == 1) file.insert(file.begin() + records, {0xEE, 0xEE, 0xEE, 0xEE});
        WriteAll(path, file);
        PainterRun play;
        ASSERT_TRUE(play.c);
        Movie movie(Host());
        ASSERT_TRUE(movie.PlayMovie(path.string(), 100));
        play.Frame(&movie, 0, 0);
        for (int k = 0; k < 3; ++k) {
            play.Frame(&movie, 0, 0);
            EXPECT_EQ(play.c->ports.padState[0], v2[records + 2 * k]) << "record " << k;
            EXPECT_EQ(play.c->ports.padState[1], v2[records + 2 * k + 1]) << "record " << k;
        }
        play.Frame(&movie, 0, 0);
        EXPECT_EQ(movie.lastEnd(), MovieEnd::kFinished);
    }
}

TEST_F(MovieFixture, AnotherGameTakesTheMoviesRamAndRegisters) {
    std::vector<uint8_t> state;
    Record(6, 2, &state);
    auto other = test::LoadCartridgeConsole(test::TestRomPath("state_nrom.nes"));
    ASSERT_TRUE(other);
    FrameLoop loop;
    PrepareFrameLoop(*other, loop);
    RunFrame(*other, loop);
    Movie movie(Host());
    ASSERT_TRUE(movie.PlayMovie(path.string(), 0));
    movie.MovieFrame(*other);
    ASSERT_TRUE(movie.started());
    EXPECT_TRUE(statuses.empty());
    // The CPU section: registers at 4, PC at 10, RAM at 32 (after the 4-byte file header).
    EXPECT_EQ(other->cpu.A, state[4 + 4]);
    EXPECT_EQ(other->cpu.PC, uint32_t(state[4 + 10] | state[4 + 11] << 8));
    EXPECT_TRUE(std::equal(other->ram.begin(), other->ram.end(), state.begin() + 4 + 32));
}

TEST_F(MovieFixture, DamagedFilesAreInvalidAndLeaveTheConsoleAsItWas) {
    std::vector<uint8_t> state;
    Record(4, 10, &state);
    const std::vector<uint8_t> good = ReadAll(path);
    auto with = [&](auto change) {
        std::vector<uint8_t> f = good;
        change(f);
        return f;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"short header", {'V', 'M'}},
        {"header only", {'V', 'M', 'T', 2}},
        {"wrong magic", with([](auto& f) { f[0] = 'Q'; })},
        {"wrong state magic", with([](auto& f) { f[4 + 2] = 'X'; })},
        {"wrong state version", with([](auto& f) { f[4 + 3] = 0x59; })},
        {"state cut short", with([&](auto& f) { f.resize(4 + state.size() / 2); })},
        {"state of another cartridge (PRG bank 255)", with([](auto& f) { f[4 + 4 + 16] = 0xFF; })},
        {"cycle counter out of range", with([](auto& f) { f[4 + 4 + 12 + 3] = 0x7F; })},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        WriteAll(path, k.bytes);
        statuses.clear();
        stops = 0;
        PainterRun play;
        ASSERT_TRUE(play.c);
        for (int i = 0; i < 3; ++i) play.Frame(nullptr, 0x11, 0x22);
        Movie movie(Host());
        ASSERT_TRUE(movie.PlayMovie(path.string(), 100));
        RunFrame(*play.c, play.loop);
        play.c->ports.padState = {0x11, 0x22};
        const std::vector<uint8_t> before = SaveStateToMemory(*play.c);
        movie.MovieFrame(*play.c);
        EXPECT_FALSE(movie.open());
        EXPECT_EQ(movie.lastEnd(), MovieEnd::kInvalid);
        EXPECT_EQ(statuses, std::vector<std::string>{kInvalidMovieText});
        EXPECT_EQ(stops.load(), 1);
        EXPECT_TRUE(SaveStateToMemory(*play.c) == before)
            << "nothing of the file reaches the console";
    }
}

TEST_F(MovieFixture, FilesThatCannotBeOpenedLeaveNoMovie) {
    Movie movie(Host());
    EXPECT_FALSE(movie.PlayMovie((dir / "missing.qmv").string(), 0));
    EXPECT_FALSE(movie.RecordMovie((dir / "no" / "such" / "folder.qmv").string()));
    EXPECT_FALSE(movie.open());
    EXPECT_EQ(stops.load(), 0);
    EXPECT_TRUE(statuses.empty());
}

TEST(MovieLength, EstimateAndDuration) {
    struct Case {
        uint64_t size;
        uint32_t kind;
        int64_t frames;
    };
    const Case cases[] = {
        {27676, 0, 0},
        {27676 + 2 * 3600, 0, 3600},
        {27676 + 2 * 3600 + 1, 0, 3600},
        {27676 + 2 * 10000, 2, 10000 - 8192},
        {27676 + 2 * 30000, 3, 30000 - 24576},
        {15020 + 200, 0, -6228},  // a small state: the estimate goes below zero
    };
    for (const Case& k : cases) {
        EXPECT_EQ(EstimateMovieLength(k.size, k.kind), k.frames) << k.size << " " << k.kind;
    }
    EXPECT_EQ(FormatMovieDuration(0), "00h:00m:00s");
    EXPECT_EQ(FormatMovieDuration(60 * (3600 + 2 * 60 + 5) + 59), "01h:02m:05s");
    EXPECT_EQ(FormatMovieDuration(-500), "00h:00m:00s");
    EXPECT_EQ(MovieSelectionText("game.qmv", 60 * 75), "game.qmv (00h:01m:15s)");
    EXPECT_EQ(MovieStatusText(kMovieRecordingText, kMovieCompleteText), "Recording: Complete");
    EXPECT_EQ(MovieFileTitle("/some/folder/game.qmv"), "game.qmv");
}

// The movie on the emulation thread, wired as the desktop wires it.
struct ThreadedMovie : MovieFixture {
    std::unique_ptr<Console> c = test::LoadCartridgeConsole(test::TestRomPath("pad_painter.nes"));
    std::atomic<int> frames{0};
    std::atomic<bool> stoppedOnEmulationThread{false};
    std::thread::id testThread = std::this_thread::get_id();
    std::unique_ptr<Movie> movie;
    std::unique_ptr<EmulationThread> thread;

    void SetUp() override {
        ASSERT_TRUE(c);
        MovieHost h;
        h.stopped = [this] {
            ++stops;
            stoppedOnEmulationThread = std::this_thread::get_id() != testThread;
        };
        movie = std::make_unique<Movie>(std::move(h));
        EmulationHost host;
        host.readInput = [this](Console& console) {
            console.ports.padState = {ScriptPad1(frames), ScriptPad2(frames)};
        };
        host.presentFrame = [this](Console&) { ++frames; };
        host.movieStep = [this](Console& console) { movie->MovieFrame(console); };
        host.stopMovie = [this](Console&) { movie->StopMovie(); };
        host.sleepMs = [](uint32_t) {};
        thread = std::make_unique<EmulationThread>(*c, std::move(host));
        thread->limitFps = false;
    }
    void TearDown() override {
        thread.reset();
        movie.reset();
    }
    template <typename F>
    static bool WaitFor(F&& done) {
        for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(1ms);
        return done();
    }
    size_t StateSize() { return SaveStateToMemory(*c).size(); }
};

TEST_F(ThreadedMovie, StopWhileRunningIsServedByTheThreadAtAFrameEnd) {
    thread->Start();
    ASSERT_TRUE(movie->RecordMovie(path.string()));
    ASSERT_TRUE(WaitFor([&] { return movie->started() && frames > 20; }));

    StopMovieCommand(*movie, *thread);
    // Closed, reported (outside the movie's lock) and the request bit taken back.
    ASSERT_TRUE(
        WaitFor([&] { return stops == 1 && (thread->requestWord() & kRequestStopMovie) == 0; }));
    EXPECT_FALSE(movie->open());
    EXPECT_TRUE(stoppedOnEmulationThread) << "the thread serves the stop request";
    EXPECT_EQ(movie->lastEnd(), MovieEnd::kStopped);
    thread->Stop();

    // Stopped between frames: a whole number of records after the state.
    const std::vector<uint8_t> file = ReadAll(path);
    ASSERT_GT(file.size(), 4 + StateSize());
    EXPECT_EQ((file.size() - 4 - StateSize()) % 2, 0u);
}

TEST_F(ThreadedMovie, StopWhilePausedOrWithoutAThreadIsImmediate) {
    thread->Start();
    ASSERT_TRUE(movie->RecordMovie(path.string()));
    ASSERT_TRUE(WaitFor([&] { return movie->started() && frames > 5; }));
    thread->TogglePause();
    ASSERT_TRUE(WaitFor([&] { return thread->threadSuspended(); }));

    StopMovieCommand(*movie, *thread);
    EXPECT_FALSE(movie->open());
    EXPECT_FALSE(stoppedOnEmulationThread);
    EXPECT_EQ(thread->requestWord() & kRequestStopMovie, 0u);
    thread->TogglePause();
    thread->Stop();

    ASSERT_TRUE(movie->RecordMovie(path.string()));
    StopMovieCommand(*movie, *thread);
    EXPECT_FALSE(movie->open());
    EXPECT_EQ(stops.load(), 2);
}

}  // namespace
}  // namespace quil
