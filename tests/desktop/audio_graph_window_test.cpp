// The "Audio Graph" window: fed by the sound output's completed blocks, drawn on its own
// timer, opened once, and no longer fed once closed.
#include "desktop/audio/audio_graph_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <chrono>
#include <thread>
#include <vector>

#include "desktop/app/main_window.h"
#include "desktop/input/input_config_dialog.h"
#include "desktop/qt_test_app.h"
#include "shell/menu_table.h"
#include "sound/audio_stream.h"
#include "sound/audio_test_support.h"

namespace quil {
namespace {

void PumpFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST(AudioGraphWindow, DrawsTheLastQueuedBlockUntilClosed) {
    test::TestApplication();
    test::TempFolder home;
    AudioStream stream(home.path);
    AudioStreamConfig config;
    config.channels = 2;
    config.samplesPerBlock = 735;
    config.queueBlocks = 8;
    ASSERT_TRUE(OpenAudioStream(stream, config));
    StartAudioStream(stream);

    QPointer<AudioGraphWindow> window = new AudioGraphWindow(stream);
    window->show();
    EXPECT_EQ(window->windowTitle(), "Audio Graph");
    EXPECT_EQ(window->size(), QSize(245, 128));

    // A square wave, left and right alike: +7800 for 30 frames, -7800 for 30.
    std::vector<int16_t> block(735 * 2);
    for (size_t f = 0; f < 735; ++f) block[2 * f] = block[2 * f + 1] = (f / 30) % 2 ? -7800 : 7800;
    ASSERT_EQ(QueueAudio(stream, block.data(), static_cast<uint32_t>(block.size() * 2)), 1u);
    PumpFor(100);
    const AudioGraphTrace& trace = window->trace();
    ASSERT_EQ(trace.count, 245);
    EXPECT_EQ(trace.y[0], 64 - 20);
    EXPECT_EQ(trace.y[10], 64 + 20) << "frame 30";

    const QImage picture = window->grab().toImage();
    EXPECT_EQ(picture.pixelColor(2, 44), QColor(0, 255, 0)) << "the trace";
    EXPECT_EQ(picture.pixelColor(40, 10), QColor(48, 48, 48)) << "a vertical grid line";
    EXPECT_EQ(picture.pixelColor(100, 96), QColor(48, 48, 48)) << "a horizontal grid line";
    EXPECT_EQ(picture.pixelColor(20, 110), QColor(0, 0, 0)) << "the background";

    window->close();
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull()) << "deleted on close";
    {
        std::lock_guard<std::mutex> lock(stream.queueMutex);
        EXPECT_FALSE(stream.graphSink) << "the feed stops with the window";
    }
    EXPECT_EQ(QueueAudio(stream, block.data(), static_cast<uint32_t>(block.size() * 2)), 1u);
    CloseAudioStream(stream);
}

TEST(AudioGraphWindow, MenuOpensOneGraphAndTheInputSheet) {
    test::TestApplication();
    test::TempFolder home;
    GameSession session(home.path, AudioDevice{});
    {
        MainWindow window(session, nullptr, CommandLine{});
        window.StartDisplay();
        window.HandleCommand(kCmdGraph);
        window.HandleCommand(kCmdGraph);
        QApplication::processEvents();
        int graphs = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            graphs += qobject_cast<AudioGraphWindow*>(w) && w->isVisible();
        }
        EXPECT_EQ(graphs, 1);

        window.HandleCommand(kCmdInput);
        auto* sheet = window.findChild<InputConfigDialog*>();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->windowTitle(), "Input Configuration");
        EXPECT_EQ(sheet->page(0)->fields[kButtonA]->text(), "F");
        sheet->reject();
    }
    QApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(qobject_cast<AudioGraphWindow*>(w)) << "closed with the main window";
    }
    std::lock_guard<std::mutex> lock(session.audio().queueMutex);
    EXPECT_FALSE(session.audio().graphSink);
}

}  // namespace
}  // namespace quil
