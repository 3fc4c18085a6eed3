// The movie commands' dialogs: the file dialogs of Record... and Play..., and the "Movie
// playback" dialog that shows the chosen movie with its estimated duration and starts it. They
// only return the user's choices; the window's menu commands hand them to a Movie.
#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QString>
#include <cstdint>
#include <memory>

#include "desktop/ui_text.h"

class QLabel;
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
};

// "Movie playback": the movie's name and duration "%s (%02ih:%02im:%02is)" and the Start button,
// which accepts the dialog. Closing it (or Escape) cancels.
class MoviePlaybackDialog : public QDialog {
public:
    MoviePlaybackDialog(const QString& moviePath, int64_t movieLength, QWidget* parent = nullptr,
                        const MoviePlaybackTexts& texts = {});

    QString selectionText() const;
    QPushButton* startButton() const { return start_; }

private:
    QLabel* selection_ = nullptr;
    QPushButton* start_ = nullptr;
};

// Shows the dialog for the movie; true when Start was pressed.
bool RunMoviePlaybackDialog(QWidget* parent, const QString& moviePath, int64_t movieLength,
                            const MoviePlaybackTexts& texts = {});

}  // namespace quil
