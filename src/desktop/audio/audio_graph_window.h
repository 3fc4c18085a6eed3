// Options > Audio > Graph: the "Audio Graph" window, 245 x 128 pixels, black with a dark grey
// grid and the green trace of the last block the sound output completed. The emulation side
// only hands the block's points over (see sound/audio_graph.h); this window picks up a new trace
// on its own timer and repaints. Closing the window stops the feed.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

#include "sound/audio_graph.h"

namespace quil {

struct AudioStream;

class AudioGraphWindow : public QWidget {
    Q_OBJECT

public:
    // Starts feeding from the stream (its blocks, in its format) and deletes itself on close.
    explicit AudioGraphWindow(AudioStream& stream);
    ~AudioGraphWindow() override;

    const AudioGraphTrace& trace() const { return trace_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StopFeed();

    AudioStream& stream_;
    std::unique_ptr<AudioGraphFeed> feed_;
    AudioGraphTrace trace_;
    uint32_t shownGeneration_ = 0;
    QTimer refresh_;
};

}  // namespace quil
