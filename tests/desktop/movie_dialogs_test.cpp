// The movie dialogs on the offscreen platform: what they show and what they return.
#include "desktop/dialogs/movie_dialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <filesystem>
#include <optional>

#include "desktop/dialogs/avi_codec_dialog.h"
#include "desktop/qt_test_app.h"
#include "input/movie.h"
#include "support/cartridge_fixtures.h"

namespace quil {
namespace {

TEST(MovieDialogs, FileDialogsFilterMoviesAndProposeTheGameName) {
    test::TestApplication();
    const auto record = MakeMovieFileDialog(nullptr, true, "Some Game");
    EXPECT_EQ(record->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(record->nameFilters(), QStringList{"Quil Movie Format (*.qmv)"});
    EXPECT_EQ(record->defaultSuffix(), "qmv");
    EXPECT_FALSE(record->testOption(QFileDialog::DontConfirmOverwrite));

    const auto play = MakeMovieFileDialog(nullptr, false);
    EXPECT_EQ(play->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(play->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(play->nameFilters(), QStringList{"Quil Movie Format (*.qmv)"});
    EXPECT_EQ(play->directory(), record->directory()) << "both start in the videos folder";
}

TEST(MovieDialogs, PlaybackDialogShowsTheMovieAndItsDurationAndStarts) {
    test::TestApplication();
    MoviePlaybackDialog dialog("/videos/run.qmv", 60 * (3600 + 125));
    EXPECT_EQ(dialog.windowTitle(), "Movie playback");
    EXPECT_EQ(dialog.selectionText(), "run.qmv (01h:02m:05s)");
    bool selectShown = false;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        selectShown |= label->text() == "Selected movie for playback";
    }
    EXPECT_TRUE(selectShown);
    EXPECT_EQ(dialog.startButton()->text(), "Start");

    QTimer::singleShot(0, &dialog, [&] { dialog.startButton()->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);

    MoviePlaybackDialog cancelled("run.qmv", 0);
    QTimer::singleShot(0, &cancelled, [&] { cancelled.reject(); });
    EXPECT_EQ(cancelled.exec(), QDialog::Rejected);
}

// The AVI group: "Save As..." opens the capture and asks for the codec at once; "Start" waits
// for a codec; a file that cannot be created leaves no capture.
TEST(MovieDialogs, AviGroupEnablesStartOnlyWithACodecChosen) {
    test::TestApplication();
    test::TempDir temp;
    QString path;
    std::optional<AviCompression> answer;  // what the codec dialog "returns"
    int asked = 0;
    MovieAviSetup avi;
    avi.choosePath = [&] { return path; };
    avi.chooseCompression = [&](const AviCompression&) {
        ++asked;
        return answer;
    };
    MoviePlaybackDialog dialog("run.qmv", 600, nullptr, {}, avi);
    EXPECT_EQ(dialog.saveAsButton()->text(), "Save As...");
    EXPECT_EQ(dialog.videoButton()->text(), "Video");
    EXPECT_FALSE(dialog.videoButton()->isEnabled());
    EXPECT_TRUE(dialog.startButton()->isEnabled()) << "playback without a capture";

    struct Step {
        const char* what;
        QString path;  // empty: press "Video" instead of "Save As..."
        std::optional<AviCompression> answer;
        bool start, video;
        int asked;
        bool capture;  // a capture is handed over
    };
    const QString good = QString::fromStdString(temp.Path("run.avi"));
    const QString bad = QString::fromStdString(temp.Path("no/such/run.avi"));
    const Step steps[] = {
        {"save, codec dialog cancelled", good, std::nullopt, false, true, 1, false},
        {"video, codec chosen", "", AviCompression{"ffv1", 50}, true, true, 2, true},
        {"save again, cancelled: start waits", good, std::nullopt, false, true, 3, false},
        {"unknown codec refused", "", AviCompression{"nonsense", 50}, false, true, 4, false},
        {"a file that cannot be made", bad, AviCompression{}, false, false, 4, false},
        {"video does nothing then", "", AviCompression{}, false, false, 4, false},
        {"save, uncompressed", good, AviCompression{}, true, true, 5, true},
    };
    for (const Step& k : steps) {
        SCOPED_TRACE(k.what);
        answer = k.answer;
        if (k.path.isEmpty()) {
            dialog.videoButton()->click();
        } else {
            path = k.path;
            dialog.saveAsButton()->click();
        }
        QCoreApplication::processEvents();  // the posted "Video" click
        EXPECT_EQ(dialog.startButton()->isEnabled(), k.start);
        EXPECT_EQ(dialog.videoButton()->isEnabled(), k.video);
        EXPECT_EQ(asked, k.asked);
    }
    EXPECT_EQ(dialog.aviPathField()->text(), good);
    AviCapturePtr capture = dialog.takeCapture();
    ASSERT_TRUE(capture);
    EXPECT_TRUE(CloseAviCapture(std::move(capture)));
    EXPECT_TRUE(std::filesystem::exists(temp.Path("run.avi")));
}

TEST(MovieDialogs, CodecDialogListsTheEncodersAndTheirQuality) {
    test::TestApplication();
    AviCodecDialog dialog(AviCompression{"mjpeg", 40});
    QComboBox* box = dialog.codecBox();
    ASSERT_GE(box->count(), 2);
    EXPECT_EQ(box->itemData(0).toString(), "rawvideo");
    EXPECT_EQ(dialog.choice().codec, "mjpeg");
    EXPECT_EQ(dialog.choice().quality, 40);
    EXPECT_TRUE(dialog.qualitySlider()->isEnabled());
    box->setCurrentIndex(box->findData("ffv1"));
    EXPECT_FALSE(dialog.qualitySlider()->isEnabled()) << "a lossless encoder has no quality";
    EXPECT_EQ(dialog.choice().codec, "ffv1");
}

}  // namespace
}  // namespace quil
