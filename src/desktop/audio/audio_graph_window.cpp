#include "desktop/audio/audio_graph_window.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPolygon>

#include "desktop/ui_text.h"
#include "sound/audio_stream.h"

namespace quil {
namespace {

constexpr int kRefreshMs = 15;  // about one repaint per emulated frame at most
const QColor kGridColour(48, 48, 48);

}  // namespace

AudioGraphWindow::AudioGraphWindow(AudioStream& stream)
    : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      stream_(stream),
      feed_(std::make_unique<AudioGraphFeed>()) {
    setObjectName("audioGraph");
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(UiString("quil.audio.graph", "Audio Graph"));
    setFixedSize(kAudioGraphWidth, kAudioGraphHeight);
    {
        // The sink runs on the producer's thread under the queue lock, where the stream's
        // format is settled.
        std::lock_guard<std::mutex> lock(stream_.queueMutex);
        AudioGraphFeed* feed = feed_.get();
        AudioStream* s = &stream_;
        stream_.graphSink = [feed, s](const uint8_t* block, uint32_t bytes) {
            const AudioStreamConfig& c = s->config;
            const uint32_t frameBytes = c.channels * (c.bitsPerSample / 8u);
            if (frameBytes == 0) return;
            feed->Feed(block, bytes / frameBytes, c.channels, c.bitsPerSample);
        };
    }
    connect(&refresh_, &QTimer::timeout, this, [this] {
        const uint32_t generation = feed_->generation();
        if (generation == shownGeneration_) return;
        shownGeneration_ = generation;
        trace_ = feed_->Latest();
        update();
    });
    refresh_.start(kRefreshMs);
}

AudioGraphWindow::~AudioGraphWindow() {
    StopFeed();
}

void AudioGraphWindow::StopFeed() {
    refresh_.stop();
    std::lock_guard<std::mutex> lock(stream_.queueMutex);
    stream_.graphSink = nullptr;
}

void AudioGraphWindow::closeEvent(QCloseEvent* event) {
    StopFeed();
    QWidget::closeEvent(event);
}

void AudioGraphWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(kGridColour);
    for (int y = 32; y < kAudioGraphHeight; y += 32)
        painter.drawLine(0, y, kAudioGraphWidth - 1, y);
    for (int x = 40; x <= 200; x += 40) painter.drawLine(x, 0, x, kAudioGraphHeight - 1);
    if (trace_.count == 0) return;
    QPolygon points(trace_.count);
    for (int i = 0; i < trace_.count; ++i) points.setPoint(i, i, trace_.y[static_cast<size_t>(i)]);
    painter.setPen(QPen(Qt::green, 1));
    painter.drawPolyline(points);
}

}  // namespace quil
