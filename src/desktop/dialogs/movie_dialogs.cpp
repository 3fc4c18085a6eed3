#include "desktop/dialogs/movie_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "input/movie.h"

namespace quil {

namespace {

QString VideosFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    return folder;
}

}  // namespace

std::unique_ptr<QFileDialog> MakeMovieFileDialog(QWidget* parent, bool record,
                                                 const QString& romBaseName) {
    auto dialog = std::make_unique<QFileDialog>(parent);
    // The filter's name carries its pattern, as Qt reads it: "Quil Movie Format (*.qmv)".
    dialog->setNameFilter(kMovieFilterName);
    dialog->setDirectory(VideosFolder());
    if (record) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setDefaultSuffix(QString(kMovieExtension).mid(1));
        if (!romBaseName.isEmpty()) dialog->selectFile(romBaseName);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    return dialog;
}

namespace {

QString RunFileDialog(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

}  // namespace

QString ChooseMovieToRecord(QWidget* parent, const QString& romBaseName) {
    return RunFileDialog(*MakeMovieFileDialog(parent, true, romBaseName));
}

QString ChooseMovieToPlay(QWidget* parent) {
    return RunFileDialog(*MakeMovieFileDialog(parent, false));
}

MoviePlaybackDialog::MoviePlaybackDialog(const QString& moviePath, int64_t movieLength,
                                         QWidget* parent, const MoviePlaybackTexts& texts)
    : QDialog(parent) {
    setWindowTitle(texts.title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(texts.select, this));
    const std::string name = QFileInfo(moviePath).fileName().toStdString();
    selection_ = new QLabel(QString::fromStdString(MovieSelectionText(name, movieLength)), this);
    layout->addWidget(selection_);
    start_ = new QPushButton(texts.start, this);
    start_->setDefault(true);
    layout->addWidget(start_, 0, Qt::AlignRight);
    connect(start_, &QPushButton::clicked, this, &QDialog::accept);
}

QString MoviePlaybackDialog::selectionText() const {
    return selection_->text();
}

bool RunMoviePlaybackDialog(QWidget* parent, const QString& moviePath, int64_t movieLength,
                            const MoviePlaybackTexts& texts) {
    MoviePlaybackDialog dialog(moviePath, movieLength, parent, texts);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace quil
