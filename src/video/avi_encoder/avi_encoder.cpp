#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "video/avi_module.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace quil {

namespace {

constexpr uint32_t kSourcePitch = kAviWidth * 4;
constexpr size_t kSlotBytes = size_t{kSourcePitch} * kAviHeight;
// Enough for a few frames and their sound; when all are taken the emulation waits.
constexpr size_t kSlotCount = 12;

struct KnownEncoder {
    const char* name;
    bool lossless;
    bool hasQuality;
};

// The encoders offered, in the order shown, when this build has them.
constexpr KnownEncoder kKnownEncoders[] = {
    {"rawvideo", true, false}, {"ffv1", true, false},    {"huffyuv", true, false},
    {"ffvhuff", true, false},  {"utvideo", true, false}, {"mjpeg", false, true},
    {"mpeg4", false, true},    {"libxvid", false, true}, {"libx264", false, true},
};

const KnownEncoder* FindKnown(const std::string& name) {
    for (const KnownEncoder& k : kKnownEncoders) {
        if (name == k.name) return &k;
    }
    return nullptr;
}

bool AviCarries(const AVCodec* codec) {
    const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
    return avi && codec && avformat_query_codec(avi, codec->id, FF_COMPLIANCE_NORMAL) == 1;
}

// The encoder's pixel format closest to 24-bit BGR (exact for the RGB-capable lossless ones).
AVPixelFormat PixelFormatFor(const AVCodec* codec) {
    if (std::strcmp(codec->name, "rawvideo") == 0) return AV_PIX_FMT_BGR24;
    // H.264 in 4:4:4 plays in few players; 4:2:0 plays everywhere.
    if (std::strcmp(codec->name, "libx264") == 0) return AV_PIX_FMT_YUV420P;
    if (!codec->pix_fmts) return AV_PIX_FMT_YUV420P;
    int loss = 0;
    return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, AV_PIX_FMT_BGR24, 0, &loss);
}

enum class SlotKind : uint8_t { kVideo, kAudio, kStop };

struct Slot {
    SlotKind kind = SlotKind::kVideo;
    uint32_t bytes = 0;
    std::unique_ptr<uint8_t[]> data;
};

}  // namespace

class AviCapture {
public:
    ~AviCapture();

    bool Open(const std::string& path, int channels);
    bool Choose(const AviCompression& compression);
    void PushVideo(const uint32_t* rows, uint32_t pitch);
    void PushAudio(const uint8_t* bytes, uint32_t count);
    bool Close();
    bool HasEncoder() const { return encoder_ != nullptr; }

    std::atomic<int64_t> videoPosition{0};
    std::atomic<int64_t> audioPosition{0};
    std::atomic<bool> failed{false};
    bool skipNext = false;
    int channels = 1;

private:
    Slot* AcquireSlot();  // waits for a free slot; none once failed
    void Publish();
    void Worker();
    bool StartWriting();
    bool WriteVideo(const uint8_t* source);
    bool WriteAudio(const uint8_t* bytes, uint32_t count);
    bool Drain(AVFrame* frame);
    void Fail() { failed.store(true); }
    void StopWorker();

    AVFormatContext* format_ = nullptr;
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    SwsContext* scaler_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    bool rawBottomUp_ = false;
    bool headerWritten_ = false;
    bool fileOpen_ = false;

    // The queue: slots [head, head + used) hold work, in order; the producer fills slot
    // (head + used) % kSlotCount.
    std::array<Slot, kSlotCount> slots_;
    std::mutex lock_;
    std::condition_variable changed_;
    size_t head_ = 0;
    size_t used_ = 0;
    bool writing_ = false;  // the first item was queued: the codec is fixed
    std::thread worker_;
};

AviCapture::~AviCapture() {
    StopWorker();
    sws_freeContext(scaler_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&encoder_);
    if (format_) {
        if (fileOpen_) avio_closep(&format_->pb);
        avformat_free_context(format_);
    }
}

bool AviCapture::Open(const std::string& path, int channelCount) {
    channels = channelCount == 2 ? 2 : 1;
    if (avformat_alloc_output_context2(&format_, nullptr, "avi", nullptr) < 0 || !format_) {
        return false;
    }
    // Always a file: FFmpeg would otherwise read a name like "pipe:1" or "tcp://..." as a
    // protocol.
    const std::string url = "file:" + path;
    if (path.empty() || avio_open(&format_->pb, url.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    fileOpen_ = true;
    videoStream_ = avformat_new_stream(format_, nullptr);
    audioStream_ = avformat_new_stream(format_, nullptr);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!videoStream_ || !audioStream_ || !frame_ || !packet_) return false;
    videoStream_->time_base = AVRational{1, kAviFrameRate};
    videoStream_->avg_frame_rate = AVRational{kAviFrameRate, 1};
    av_dict_set(&videoStream_->metadata, "title", "Quil Video Track", 0);

    AVCodecParameters* a = audioStream_->codecpar;
    a->codec_type = AVMEDIA_TYPE_AUDIO;
    a->codec_id = AV_CODEC_ID_PCM_S16LE;
    a->sample_rate = kAviSampleRate;
    av_channel_layout_default(&a->ch_layout, channels);
    a->bits_per_coded_sample = 16;
    a->block_align = channels * 2;
    a->bit_rate = int64_t{a->block_align} * kAviSampleRate * 8;
    audioStream_->time_base = AVRational{1, kAviSampleRate};
    av_dict_set(&audioStream_->metadata, "title", "Quil Audio Track", 0);

    for (Slot& s : slots_) s.data = std::make_unique<uint8_t[]>(kSlotBytes);
    worker_ = std::thread([this] { Worker(); });
    return true;
}

bool AviCapture::Choose(const AviCompression& compression) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (writing_) return false;
    }
    const KnownEncoder* known = FindKnown(compression.codec);
    const AVCodec* codec = known ? avcodec_find_encoder_by_name(known->name) : nullptr;
    if (!codec || codec->type != AVMEDIA_TYPE_VIDEO || !AviCarries(codec)) return false;
    AVCodecContext* e = avcodec_alloc_context3(codec);
    if (!e) return false;
    e->width = kAviWidth;
    e->height = kAviHeight;
    e->time_base = AVRational{1, kAviFrameRate};
    e->framerate = AVRational{kAviFrameRate, 1};
    e->pix_fmt = PixelFormatFor(codec);
    e->max_b_frames = 0;  // frames leave the encoder in the order they came
    e->gop_size = kAviFrameRate;
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int quality = std::clamp(compression.quality, 0, 100);
    if (known->hasQuality) {
        if (std::strcmp(codec->name, "libx264") == 0) {
            // CRF 51 (worst) .. 0 (lossless)
            av_opt_set_int(e->priv_data, "crf", 51 - quality * 51 / 100, 0);
        } else {
            // Fixed quantiser 31 (worst) .. 2 (best)
            e->flags |= AV_CODEC_FLAG_QSCALE;
            e->global_quality = FF_QP2LAMBDA * (31 - quality * 29 / 100);
        }
    }
    if (avcodec_open2(e, codec, nullptr) < 0) {
        avcodec_free_context(&e);
        return false;
    }
    SwsContext* scaler = nullptr;
    if (e->pix_fmt != AV_PIX_FMT_BGR24) {
        scaler = sws_getContext(kAviWidth, kAviHeight, AV_PIX_FMT_BGR0, kAviWidth, kAviHeight,
                                e->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
        if (!scaler) {
            avcodec_free_context(&e);
            return false;
        }
    }
    avcodec_free_context(&encoder_);
    sws_freeContext(scaler_);
    encoder_ = e;
    scaler_ = scaler;
    rawBottomUp_ = e->pix_fmt == AV_PIX_FMT_BGR24 && codec->id == AV_CODEC_ID_RAWVIDEO;
    if (avcodec_parameters_from_context(videoStream_->codecpar, e) < 0) return false;
    av_frame_unref(frame_);
    frame_->format = e->pix_fmt;
    frame_->width = kAviWidth;
    frame_->height = kAviHeight;
    if (av_frame_get_buffer(frame_, 0) < 0) return false;
    return true;
}

Slot* AviCapture::AcquireSlot() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return used_ < kSlotCount || failed.load(); });
    if (failed.load()) return nullptr;
    writing_ = true;
    return &slots_[(head_ + used_) % kSlotCount];
}

void AviCapture::Publish() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        ++used_;
    }
    changed_.notify_all();
}

void AviCapture::PushVideo(const uint32_t* rows, uint32_t pitch) {
    if (!encoder_ || failed.load()) return;
    if (skipNext) {
        skipNext = false;
        return;
    }
    skipNext = true;
    Slot* s = AcquireSlot();
    if (!s) return;
    s->kind = SlotKind::kVideo;
    s->bytes = kSlotBytes;
    const uint8_t* from = reinterpret_cast<const uint8_t*>(rows);
    for (int r = 0; r < kAviHeight; ++r) {
        std::memcpy(s->data.get() + size_t{kSourcePitch} * r, from + size_t{pitch} * r,
                    kSourcePitch);
    }
    Publish();
}

void AviCapture::PushAudio(const uint8_t* bytes, uint32_t count) {
    if (!encoder_ || failed.load() || !bytes || count == 0) return;
    const uint32_t frameBytes = static_cast<uint32_t>(channels) * 2;
    count -= count % frameBytes;  // whole sample frames only
    while (count > 0) {
        Slot* s = AcquireSlot();
        if (!s) return;
        const uint32_t n = count < kSlotBytes ? count : static_cast<uint32_t>(kSlotBytes);
        s->kind = SlotKind::kAudio;
        s->bytes = n;
        std::memcpy(s->data.get(), bytes, n);
        Publish();
        bytes += n;
        count -= n;
    }
}

void AviCapture::Worker() {
    for (;;) {
        Slot* s;
        {
            std::unique_lock<std::mutex> hold(lock_);
            changed_.wait(hold, [this] { return used_ > 0; });
            s = &slots_[head_];
        }
        const SlotKind kind = s->kind;
        if (kind != SlotKind::kStop && !failed.load()) {
            const bool ok =
                StartWriting() && (kind == SlotKind::kVideo ? WriteVideo(s->data.get())
                                                            : WriteAudio(s->data.get(), s->bytes));
            if (!ok) Fail();
        }
        {
            std::lock_guard<std::mutex> hold(lock_);
            head_ = (head_ + 1) % kSlotCount;
            --used_;
        }
        changed_.notify_all();
        if (kind == SlotKind::kStop) return;
    }
}

bool AviCapture::StartWriting() {
    if (headerWritten_) return true;
    AVDictionary* options = nullptr;
    // Uncompressed RGB is stored bottom-up, as AVI players expect it.
    if (rawBottomUp_) av_dict_set(&options, "flipped_raw_rgb", "1", 0);
    const int result = avformat_write_header(format_, &options);
    av_dict_free(&options);
    if (result < 0) return false;
    headerWritten_ = true;
    return true;
}

bool AviCapture::WriteVideo(const uint8_t* source) {
    if (av_frame_make_writable(frame_) < 0) return false;
    if (rawBottomUp_) {
        for (int r = 0; r < kAviHeight; ++r) {
            const uint8_t* in = source + size_t{kSourcePitch} * (kAviHeight - 1 - r);
            uint8_t* out = frame_->data[0] + size_t(frame_->linesize[0]) * r;
            for (int x = 0; x < kAviWidth; ++x) {
                out[3 * x] = in[4 * x];          // blue
                out[3 * x + 1] = in[4 * x + 1];  // green
                out[3 * x + 2] = in[4 * x + 2];  // red
            }
        }
    } else {
        const uint8_t* planes[1] = {source};
        const int strides[1] = {static_cast<int>(kSourcePitch)};
        sws_scale(scaler_, planes, strides, 0, kAviHeight, frame_->data, frame_->linesize);
    }
    frame_->pts = videoPosition.load();
    frame_->key_frame = 1;
    if (!Drain(frame_)) return false;
    videoPosition.fetch_add(1);
    return true;
}

// Sends frame (none: flush) to the encoder and writes every packet it gives back.
bool AviCapture::Drain(AVFrame* frame) {
    if (avcodec_send_frame(encoder_, frame) < 0) return false;
    for (;;) {
        const int got = avcodec_receive_packet(encoder_, packet_);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return false;
        av_packet_rescale_ts(packet_, encoder_->time_base, videoStream_->time_base);
        packet_->stream_index = videoStream_->index;
        const int written = av_write_frame(format_, packet_);
        av_packet_unref(packet_);
        if (written < 0) return false;
    }
}

bool AviCapture::WriteAudio(const uint8_t* bytes, uint32_t count) {
    const int64_t samples = count / (static_cast<uint32_t>(channels) * 2);
    if (av_new_packet(packet_, static_cast<int>(count)) < 0) return false;
    std::memcpy(packet_->data, bytes, count);
    packet_->stream_index = audioStream_->index;
    packet_->pts = packet_->dts =
        av_rescale_q(audioPosition.load(), AVRational{1, kAviSampleRate}, audioStream_->time_base);
    packet_->duration =
        av_rescale_q(samples, AVRational{1, kAviSampleRate}, audioStream_->time_base);
    packet_->flags |= AV_PKT_FLAG_KEY;
    const int written = av_write_frame(format_, packet_);
    av_packet_unref(packet_);
    if (written < 0) return false;
    audioPosition.fetch_add(samples);
    return true;
}

// Queues the stop item behind everything queued (a failed worker still drains) and waits.
void AviCapture::StopWorker() {
    if (!worker_.joinable()) return;
    {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [this] { return used_ < kSlotCount; });
        slots_[(head_ + used_) % kSlotCount].kind = SlotKind::kStop;
        ++used_;
    }
    changed_.notify_all();
    worker_.join();
}

bool AviCapture::Close() {
    StopWorker();
    bool ok = !failed.load();
    if (headerWritten_) {
        if (ok && encoder_ && !Drain(nullptr)) ok = false;
        if (av_write_trailer(format_) < 0) ok = false;
    }
    if (fileOpen_) {
        if (format_->pb && format_->pb->error < 0) ok = false;
        if (avio_closep(&format_->pb) < 0) ok = false;
        fileOpen_ = false;
    }
    return ok;
}

namespace {

void DeleteCapture(AviCapture* capture) {
    delete capture;
}

std::vector<AviEncoder> AviEncoders() {
    std::vector<AviEncoder> list;
    for (const KnownEncoder& k : kKnownEncoders) {
        const AVCodec* codec = avcodec_find_encoder_by_name(k.name);
        if (!codec || codec->type != AVMEDIA_TYPE_VIDEO || !AviCarries(codec)) continue;
        list.push_back(
            {k.name, codec->long_name ? codec->long_name : k.name, k.lossless, k.hasQuality});
    }
    return list;
}

AviCapture* OpenAviCapture(const std::string& path, int channels) {
    // The library's errors are not shown to the user; its notes would only clutter stderr.
    av_log_set_level(AV_LOG_ERROR);
    std::unique_ptr<AviCapture> capture(new AviCapture);
    if (!capture->Open(path, channels)) return nullptr;
    return capture.release();
}

bool ChooseCompression(AviCapture& capture, const AviCompression& compression) {
    return capture.Choose(compression);
}

bool HasCompression(const AviCapture& capture) {
    return capture.HasEncoder();
}

void WriteVideoFrame(AviCapture& capture, const uint32_t* visibleRows, uint32_t pitch) {
    if (visibleRows && pitch >= kSourcePitch) capture.PushVideo(visibleRows, pitch);
}

void WriteAudioBlock(AviCapture& capture, const uint8_t* bytes, uint32_t count) {
    capture.PushAudio(bytes, count);
}

bool CloseAviCapture(AviCapture* capture) {
    const bool ok = capture->Close();
    delete capture;
    return ok;
}

int64_t AviVideoFrames(const AviCapture& capture) {
    return capture.videoPosition.load();
}

int64_t AviAudioSamples(const AviCapture& capture) {
    return capture.audioPosition.load();
}

bool AviFailed(const AviCapture& capture) {
    return capture.failed.load();
}

constexpr AviModule kModule = {
    kAviModuleVersion, AviEncoders,     OpenAviCapture,  ChooseCompression,
    HasCompression,    WriteVideoFrame, WriteAudioBlock, CloseAviCapture,
    DeleteCapture,     AviVideoFrames,  AviAudioSamples, AviFailed,
};

}  // namespace

}  // namespace quil

extern "C" __attribute__((visibility("default"))) const quil::AviModule* quil_avi_module() {
    return &quil::kModule;
}
