#include "input/movie.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/state_serializer.h"

namespace quil {

namespace {

// The state size the estimate assumes, and what board RAM adds to it (in frames).
constexpr int64_t kEstimatedStateBytes = 27676;
constexpr int64_t kBoardRam16kFrames = 8192;
constexpr int64_t kBoardRam32kFrames = 24576;
constexpr int kFramesPerSecond = 60;
constexpr uint8_t kVersionWithExtraWord = 1;
constexpr long kExtraWordSize = 4;

int Percent(int64_t frame, int64_t length) {
    const float p = static_cast<float>(frame) / static_cast<float>(length) * 100.0f;
    // An estimate far below the real length gives large values; keep them inside an int.
    if (p >= static_cast<float>(INT_MAX / 2)) return INT_MAX / 2;
    return static_cast<int>(p);
}

}  // namespace

int64_t EstimateMovieLength(uint64_t fileSize, uint32_t boardRamKind) {
    const int64_t size =
        fileSize > uint64_t{INT64_MAX} ? INT64_MAX : static_cast<int64_t>(fileSize);
    int64_t frames = (size - kEstimatedStateBytes) / 2;
    if (boardRamKind == 2) frames -= kBoardRam16kFrames;
    if (boardRamKind == 3) frames -= kBoardRam32kFrames;
    return frames;
}

std::optional<int64_t> EstimateMovieLength(const std::string& path, uint32_t boardRamKind) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    return EstimateMovieLength(size, boardRamKind);
}

std::string FormatMovieDuration(int64_t frames) {
    const int64_t seconds = frames > 0 ? frames / kFramesPerSecond : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%02lldh:%02lldm:%02llds",
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

std::string MovieSelectionText(const std::string& name, int64_t frames) {
    return name + " (" + FormatMovieDuration(frames) + ")";
}

std::string MovieStatusText(const std::string& what, const std::string& detail) {
    return what + ": " + detail;
}

std::string MovieFileTitle(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

Movie::Movie(MovieHost host) : host_(std::move(host)) {}

Movie::~Movie() {
    std::lock_guard<std::mutex> guard(lock_);
    CloseLocked(MovieEnd::kStopped);
}

bool Movie::RecordMovie(const std::string& path) {
    StopMovie();
    std::FILE* file = std::fopen(path.c_str(), "w+b");
    if (!file) return false;
    std::lock_guard<std::mutex> guard(lock_);
    movieFile_.reset(file);
    moviePlaying_ = false;
    movieStarted_ = false;
    movieLength_ = 0;
    movieFrame_ = 0;
    lastEnd_ = MovieEnd::kNone;
    writeFailed_ = false;
    return true;
}

bool Movie::PlayMovie(const std::string& path, int64_t movieLength) {
    StopMovie();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::lock_guard<std::mutex> guard(lock_);
    movieFile_.reset(file);
    moviePlaying_ = true;
    movieStarted_ = false;
    movieLength_ = movieLength;
    movieFrame_ = 0;
    lastEnd_ = MovieEnd::kNone;
    writeFailed_ = false;
    // Sized here, so the emulation thread's first step does not allocate it.
    buffer_.resize(kLargestState);
    return true;
}

bool Movie::CloseLocked(MovieEnd end) {
    if (!movieFile_) return false;
    if (!moviePlaying_ && (std::ferror(movieFile_.get()) || std::fflush(movieFile_.get()) != 0)) {
        writeFailed_ = true;
    }
    if (std::fclose(movieFile_.release()) != 0 && !moviePlaying_) writeFailed_ = true;
    lastEnd_ = end;
    return true;
}

void Movie::Notify(bool closed, const char* status) {
    if (closed && host_.stopped) host_.stopped();
    if (status && host_.showStatus) host_.showStatus(status);
}

void Movie::StopMovie() {
    bool closed;
    {
        std::lock_guard<std::mutex> guard(lock_);
        closed = CloseLocked(MovieEnd::kStopped);
    }
    Notify(closed, nullptr);
}

void Movie::StartRecording(Console& c) {
    // The state first: it holds the controller bytes the next frame reads, so the first frame
    // record belongs to the frame after that.
    const std::vector<uint8_t> state = SaveStateToMemory(c);
    const uint8_t header[kMovieHeaderSize] = {'V', 'M', 'T', kMovieVersion};
    std::FILE* f = movieFile_.get();
    if (std::fwrite(header, 1, sizeof header, f) != sizeof header ||
        std::fwrite(state.data(), 1, state.size(), f) != state.size()) {
        writeFailed_ = true;
    }
}

MovieEnd Movie::StartPlayback(Console& c) {
    std::FILE* f = movieFile_.get();
    uint8_t header[kMovieHeaderSize];
    if (std::fread(header, 1, sizeof header, f) != sizeof header ||
        std::memcmp(header, "VMT", 3) != 0) {
        return MovieEnd::kInvalid;
    }
    buffer_.resize(kLargestState);
    const auto got = static_cast<uint32_t>(std::fread(buffer_.data(), 1, buffer_.size(), f));
    // The state must be whole and fit this cartridge; a refused or cut-off state would leave
    // the console half restored and feed the state's own bytes in as controller input.
    StateStream check = MakeStateStream(StateDirection::kCheck, buffer_.data(), got);
    const uint32_t stateSize = SerializeState(c, check, StateDirection::kCheck);
    if (stateSize == 0 || check.ended || !LoadStateFromMemory(c, buffer_.data(), stateSize)) {
        return MovieEnd::kInvalid;
    }
    long next = static_cast<long>(kMovieHeaderSize + stateSize);
    if (header[3] == kVersionWithExtraWord) next += kExtraWordSize;
    // Past the end (a version-1 file cut short) the first record read fails: "Movie finished".
    if (std::fseek(f, next, SEEK_SET) != 0) return MovieEnd::kFinished;
    return MovieEnd::kNone;
}

MovieEnd Movie::PlayRecord(Console& c, char* status, size_t statusSize) {
    uint8_t record[kMovieRecordSize];
    if (std::fread(record, 1, sizeof record, movieFile_.get()) != sizeof record) {
        return MovieEnd::kFinished;
    }
    c.ports.padState[0] = record[0];
    c.ports.padState[1] = record[1];
    ++movieFrame_;
    if ((movieFrame_ & 1) && movieLength_ > 0) {
        std::snprintf(status, statusSize, "Movie playback: %i%%",
                      Percent(movieFrame_, movieLength_));
    }
    return MovieEnd::kNone;
}

void Movie::MovieFrame(Console& c) {
    char progress[48] = {};
    const char* status = nullptr;
    bool closed = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // An NSF file has no movie; nor has a console without a cartridge.
        if (!movieFile_ || !c.cart.loaded() || c.cart.nsfMode) return;
        MovieEnd end = MovieEnd::kNone;
        if (!movieStarted_) {
            movieStarted_ = true;
            if (moviePlaying_) {
                end = StartPlayback(c);
            } else {
                StartRecording(c);
            }
        } else if (moviePlaying_) {
            end = PlayRecord(c, progress, sizeof progress);
            if (progress[0]) status = progress;
        } else {
            const uint8_t record[kMovieRecordSize] = {c.ports.padState[0], c.ports.padState[1]};
            if (std::fwrite(record, 1, sizeof record, movieFile_.get()) != sizeof record) {
                writeFailed_ = true;
            }
        }
        if (end == MovieEnd::kInvalid) {
            status = kInvalidMovieText;
            closed = CloseLocked(end);
        } else if (end == MovieEnd::kFinished) {
            status = kMovieFinishedText;
            closed = CloseLocked(end);
        }
    }
    Notify(closed, status);
}

bool Movie::open() const {
    std::lock_guard<std::mutex> guard(lock_);
    return movieFile_ != nullptr;
}

bool Movie::playing() const {
    std::lock_guard<std::mutex> guard(lock_);
    return movieFile_ && moviePlaying_;
}

bool Movie::started() const {
    std::lock_guard<std::mutex> guard(lock_);
    return movieFile_ && movieStarted_;
}

int64_t Movie::frame() const {
    std::lock_guard<std::mutex> guard(lock_);
    return movieFrame_;
}

int64_t Movie::length() const {
    std::lock_guard<std::mutex> guard(lock_);
    return movieLength_;
}

MovieEnd Movie::lastEnd() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lastEnd_;
}

bool Movie::writeFailed() const {
    std::lock_guard<std::mutex> guard(lock_);
    return writeFailed_;
}

void StopMovieCommand(Movie& movie, EmulationThread& thread) {
    if (thread.running() && !thread.pauseChecked() && !thread.threadSuspended()) {
        thread.Request(kRequestStopMovie);
        // A thread that suspended itself meanwhile would serve the request only when resumed.
        if (!thread.threadSuspended()) return;
        thread.TakeRequests(kRequestStopMovie);
    }
    movie.StopMovie();
}

}  // namespace quil
