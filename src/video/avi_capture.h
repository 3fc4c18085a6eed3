// AVI capture of movie playback: every second presented frame (the 256 x 224 visible lines,
// stamped at 30 frames a second whatever the region) and the sound blocks (PCM 16-bit,
// 44,100 Hz, mono or stereo) go into an AVI file through FFmpeg, which the encoder module
// (see avi_module.h) brings in only when a capture is made or the encoders are listed.
//
// The emulation thread only copies a frame or a block into a slot of a bounded queue; a worker
// thread converts, encodes and writes. When every slot is taken the emulation waits, so a
// capture never drops a frame or a block. The first write error ends the writing silently; the
// file is then closed with what was written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quil {

inline constexpr int kAviWidth = 256;
inline constexpr int kAviHeight = 224;
inline constexpr int kAviFirstLine = 8;  // the visible lines are 8-231 of the 240
inline constexpr int kAviFrameRate = 30;
inline constexpr int kAviSampleRate = 44100;
inline constexpr const char* kAviDefaultCodec = "rawvideo";
inline constexpr const char* kAviFilterName = "AVI file (*.avi)";
inline constexpr const char* kAviPattern = "*.avi";

// A video encoder of this FFmpeg build that an AVI file can carry.
struct AviEncoder {
    std::string name;      // FFmpeg's encoder name ("rawvideo", "ffv1", ...)
    std::string longName;  // what the codec dialog shows
    bool lossless = false;
    bool hasQuality = false;  // takes the quality setting (0-100)
};

// The encoders offered, uncompressed first, lossless ones before lossy ones; none without the
// encoder module.
std::vector<AviEncoder> AviEncoders();

// The user's choice in the codec dialog.
struct AviCompression {
    std::string codec = kAviDefaultCodec;
    int quality = 75;  // 0 (smallest) - 100 (best); used by encoders that have a quality
};

class AviCapture;
struct AviCaptureDeleter {
    void operator()(AviCapture* capture) const;
};
using AviCapturePtr = std::unique_ptr<AviCapture, AviCaptureDeleter>;

// Creates the file and its streams (video, and audio with 1 or 2 channels); none on failure
// (also without the encoder module), with nothing left open.
AviCapturePtr OpenAviCapture(const std::string& path, int channels);
// Sets up the video encoder. False (and nothing changes) for an unknown encoder, one that
// cannot encode this picture, or once writing has begun.
bool ChooseCompression(AviCapture& capture, const AviCompression& compression);
// Whether a codec has been chosen (writing happens only then).
bool HasCompression(const AviCapture& capture);
// One presented frame: 224 rows of 256 0x00RRGGBB pixels, rows pitch bytes apart, the first
// being the picture's line 8. Every second call writes a frame (the first call does).
void WriteVideoFrame(AviCapture& capture, const uint32_t* visibleRows, uint32_t pitch);
// One sound block of 16-bit samples (interleaved left/right in stereo); count is in bytes.
void WriteAudioBlock(AviCapture& capture, const uint8_t* bytes, uint32_t count);
// Finishes the file (trailer and index) and releases everything. False when a write failed
// (what was written before the failure is kept).
bool CloseAviCapture(AviCapturePtr capture);

// What a capture has written so far (counts the worker has finished).
int64_t AviVideoFrames(const AviCapture& capture);
int64_t AviAudioSamples(const AviCapture& capture);  // sample frames
bool AviFailed(const AviCapture& capture);

}  // namespace quil
