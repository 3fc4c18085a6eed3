// The movie commands' dialogs: the file dialogs of Record... and Play..., and the "Movie
// playback" dialog that shows the chosen movie with its estimated duration and starts it. They
// only return the user's choices; the window's menu commands hand them to a Movie.
#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "desktop/ui_text.h"
#include "video/avi_capture.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quil {

// The file dialog of Record... (save, asking before overwriting, proposing the game's name) or
// Play... (open, the file must exist): filter "Quil Movie Format (*.qmv)", starting in the
// user's videos folder.
std::unique_ptr<QFileDialog> MakeMovieFileDialog(QWidget* parent, bool record,
                                                 const QString& romBaseName = {});
// Runs the dialog; the chosen path, or empty when cancelled.
QString ChooseMovieToRecord(QWidget* parent, const QString& romBaseName);
QString ChooseMovieToPlay(QWidget* parent);

// The dialog's texts, in the selected language when one is in use.
struct MoviePlaybackTexts {
    QString title = UiString("quil.movie.title", "Movie playback");
    QString select = UiString("quil.movie.select", "Selected movie for playback");
    QString start = UiString("quil.movie.start", "Start");
    QString aviCaption =
        UiString("quil.movie.avicaption", "Capture playback to AVI file optionally");
    QString saveAs = UiString("quil.movie.saveas", "Save As...");
    QString video = UiString("quil.movie.video", "Video");
    QString link = UiString("quil.movie.avilink", "Learn about compression at the Quil homepage");
};

// What the AVI group needs: the sound's channels (the capture's audio format), the game's name
// for the save dialog, the codec chosen last time, and the two choices the user makes (set by
// default to the save dialog and the compression dialog; tests replace them).
struct MovieAviSetup {
    int channels = 1;
    QString romBaseName;
    AviCompression compression;
    std::function<QString()> choosePath;
    std::function<std::optional<AviCompression>(const AviCompression&)> chooseCompression;
};

// The save dialog of "Save As...": filter "AVI file (*.avi)", starting in the user's videos
// folder, proposing the game's name, asking before overwriting.
QString ChooseAviFile(QWidget* parent, const QString& romBaseName);

// "Movie playback": the movie's name and duration "%s (%02ih:%02im:%02is)" and the Start button,
// which accepts the dialog. Closing it (or Escape) cancels.
class MoviePlaybackDialog : public QDialog {
public:
    MoviePlaybackDialog(const QString& moviePath, int64_t movieLength, QWidget* parent = nullptr,
                        const MoviePlaybackTexts& texts = {}, MovieAviSetup avi = {});

    QString selectionText() const;
    QPushButton* startButton() const { return start_; }
    QPushButton* saveAsButton() const { return saveAs_; }
    QPushButton* videoButton() const { return video_; }
    QLineEdit* aviPathField() const { return aviPath_; }
    QLabel* linkLabel() const { return link_; }

    // The capture set up in the dialog (a codec chosen), handed over once; none otherwise.
    AviCapturePtr takeCapture();
    // The codec chosen last in the dialog (to remember in the settings).
    const AviCompression& compression() const { return avi_.compression; }

private:
    void SaveAs();
    void ChooseVideo();

    MovieAviSetup avi_;
    AviCapturePtr capture_;
    QLabel* selection_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* saveAs_ = nullptr;
    QPushButton* video_ = nullptr;
    QLineEdit* aviPath_ = nullptr;
    QLabel* link_ = nullptr;
};

// What the dialog ended with: Start pressed, and the AVI capture set up, if any.
struct MoviePlaybackChoice {
    bool start = false;
    AviCapturePtr capture;
    AviCompression compression;
};

// Shows the dialog for the movie.
MoviePlaybackChoice RunMoviePlaybackDialog(QWidget* parent, const QString& moviePath,
                                           int64_t movieLength, MovieAviSetup avi = {},
                                           const MoviePlaybackTexts& texts = {});

}  // namespace quil
