// Input movies: the two controller bytes of every frame, recorded from a save state taken when
// recording begins and fed back in place of the live controllers on playback.
//
// File (".qmv", little-endian, no frame count and no trailer):
//   0      3   "VMT"
//   3      1   version: 2 when written; any value read, 1 = a 4-byte word follows the state
//   4      n   a complete save state, its own "QST" header included
//   4+n    4   version 1 only: read and ignored
//   then   2   per frame: controller 1, controller 2 (padState bit order)
//
// The menu commands open the file on the user-interface thread; MovieFrame runs on the
// emulation thread at every frame end, after the controllers were read and the requests served.
// The first frame end after opening writes or reads the state and no frame record; each later
// one writes or reads one record. StopMovie may run on either thread (the emulation thread
// serves the stop request, the user-interface thread stops at once while the emulation is
// paused or not running); a lock keeps it from overlapping a frame's step.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/emulation_thread.h"

namespace quil {

inline constexpr const char* kMovieFilterName = "Quil Movie Format (*.qmv)";
inline constexpr const char* kMoviePattern = "*.qmv";
inline constexpr const char* kMovieExtension = ".qmv";
inline constexpr uint8_t kMovieVersion = 2;
inline constexpr uint32_t kMovieHeaderSize = 4;
inline constexpr uint32_t kMovieRecordSize = 2;

inline constexpr const char* kInvalidMovieText = "Invalid movie format";
inline constexpr const char* kMovieFinishedText = "Movie finished";
// The menu commands' status texts, "%s: %s": "Recording: <file>", "Playing: <file>", and
// "Recording: Complete" after Stop (for playback too).
inline constexpr const char* kMovieRecordingText = "Recording";
inline constexpr const char* kMoviePlayingText = "Playing";
inline constexpr const char* kMovieCompleteText = "Complete";
std::string MovieStatusText(const std::string& what, const std::string& detail);
// The file's name without its folder, as the status texts show it.
std::string MovieFileTitle(const std::string& path);

// The estimated number of frames of a movie file of fileSize bytes played on a cartridge with
// the given boardRamKind. It assumes a fixed state size, so it may be off (even negative for
// short movies of small states): only the duration text and the playback percentage use it.
int64_t EstimateMovieLength(uint64_t fileSize, uint32_t boardRamKind);
// The estimate for a file on disk; none when it cannot be read.
std::optional<int64_t> EstimateMovieLength(const std::string& path, uint32_t boardRamKind);
// "%02ih:%02im:%02is" for frames at 60 a second; a negative estimate reads as no time.
std::string FormatMovieDuration(int64_t frames);
// The playback dialog's line: "%s (%02ih:%02im:%02is)".
std::string MovieSelectionText(const std::string& name, int64_t frames);

// How the last movie ended.
enum class MovieEnd {
    kNone,      // still open, or none was opened
    kStopped,   // StopMovie: the Stop command, the stop request, the emulation thread ending
    kFinished,  // playback reached the end of the file
    kInvalid,   // the file is not a movie, or its state does not load into this cartridge
};

struct MovieHost {
    // Status field 0: "Invalid movie format", "Movie finished", "Movie playback: %i%%". Called
    // on the thread that runs the step, outside the movie's lock.
    std::function<void(const char* text)> showStatus;
    // A movie was closed (by any means): the menus go back to Record and Play. Called outside
    // the movie's lock, on the emulation thread when it stopped the movie.
    std::function<void()> stopped;
};

class Movie {
public:
    explicit Movie(MovieHost host = {});
    ~Movie();
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    // Record: creates (or replaces) the file; recording starts at the next frame end. False when
    // it cannot be created (nothing else happens then). Any open movie is stopped first.
    bool RecordMovie(const std::string& path);
    // Start in the playback dialog: opens the file for reading; playback starts at the next
    // frame end. movieLength is the estimate the percentage is measured against. False when it
    // cannot be opened. Any open movie is stopped first.
    bool PlayMovie(const std::string& path, int64_t movieLength);
    // Closes the movie (no-op without one).
    void StopMovie();
    // The per-frame step at the frame end, while a movie is open.
    void MovieFrame(Console& c);

    bool open() const;
    bool playing() const;
    bool started() const;
    int64_t frame() const;
    int64_t length() const;
    MovieEnd lastEnd() const;
    // True when a write of the recording failed (the desktop goes on regardless; quil-run
    // reports it).
    bool writeFailed() const;

private:
    void StartRecording(Console& c);
    MovieEnd StartPlayback(Console& c);
    MovieEnd PlayRecord(Console& c, char* status, size_t statusSize);
    bool CloseLocked(MovieEnd end);
    void Notify(bool closed, const char* status);

    MovieHost host_;
    mutable std::mutex lock_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> movieFile_{nullptr, std::fclose};
    bool moviePlaying_ = false;
    bool movieStarted_ = false;
    int64_t movieLength_ = 0;
    int64_t movieFrame_ = 0;
    MovieEnd lastEnd_ = MovieEnd::kNone;
    bool writeFailed_ = false;
    std::vector<uint8_t> buffer_;  // the embedded state on its way in
};

// The Stop command: while the emulation runs and is not paused the emulation thread stops the
// movie at its next frame end (request $40); otherwise it is stopped here and now.
void StopMovieCommand(Movie& movie, EmulationThread& thread);

}  // namespace quil
