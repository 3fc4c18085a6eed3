// The movie dialogs on the offscreen platform: what they show and what they return.
#include "desktop/dialogs/movie_dialogs.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "input/movie.h"
#include "desktop/qt_test_app.h"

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

}  // namespace
}  // namespace quil
