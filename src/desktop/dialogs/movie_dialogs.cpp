#include "desktop/dialogs/movie_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include "desktop/dialogs/avi_codec_dialog.h"
#include "input/movie.h"
#include "shell/version.h"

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

QString ChooseAviFile(QWidget* parent, const QString& romBaseName) {
    QFileDialog dialog(parent);
    dialog.setNameFilter(kAviFilterName);
    dialog.setDirectory(VideosFolder());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("avi"));
    if (!romBaseName.isEmpty()) dialog.selectFile(romBaseName);
    return RunFileDialog(dialog);
}

MoviePlaybackDialog::MoviePlaybackDialog(const QString& moviePath, int64_t movieLength,
                                         QWidget* parent, const MoviePlaybackTexts& texts,
                                         MovieAviSetup avi)
    : QDialog(parent), avi_(std::move(avi)) {
    if (!avi_.choosePath) {
        avi_.choosePath = [this] { return ChooseAviFile(this, avi_.romBaseName); };
    }
    if (!avi_.chooseCompression) {
        avi_.chooseCompression = [this](const AviCompression& last) {
            return ChooseAviCompression(this, last);
        };
    }
    setWindowTitle(texts.title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(texts.select, this));
    const std::string name = QFileInfo(moviePath).fileName().toStdString();
    selection_ = new QLabel(QString::fromStdString(MovieSelectionText(name, movieLength)), this);
    layout->addWidget(selection_);

    auto* group = new QGroupBox(texts.aviCaption, this);
    auto* groupLayout = new QVBoxLayout(group);
    aviPath_ = new QLineEdit(group);
    aviPath_->setReadOnly(true);
    aviPath_->setMinimumWidth(320);
    groupLayout->addWidget(aviPath_);
    auto* aviButtons = new QHBoxLayout;
    saveAs_ = new QPushButton(texts.saveAs, group);
    video_ = new QPushButton(texts.video, group);
    video_->setEnabled(false);
    aviButtons->addWidget(saveAs_);
    aviButtons->addWidget(video_);
    aviButtons->addStretch(1);
    groupLayout->addLayout(aviButtons);
    link_ = new QLabel(group);
    link_->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                       .arg(QString::fromLatin1(kHomepageUrl), texts.link.toHtmlEscaped()));
    link_->setOpenExternalLinks(true);
    link_->setTextInteractionFlags(Qt::TextBrowserInteraction);
    groupLayout->addWidget(link_);
    layout->addWidget(group);
    connect(saveAs_, &QPushButton::clicked, this, [this] { SaveAs(); });
    connect(video_, &QPushButton::clicked, this, [this] { ChooseVideo(); });

    start_ = new QPushButton(texts.start, this);
    start_->setDefault(true);
    layout->addWidget(start_, 0, Qt::AlignRight);
    connect(start_, &QPushButton::clicked, this, &QDialog::accept);
}

QString MoviePlaybackDialog::selectionText() const {
    return selection_->text();
}

void MoviePlaybackDialog::SaveAs() {
    const QString path = avi_.choosePath();
    if (path.isEmpty()) return;
    // A new file replaces the capture set up before.
    if (capture_) CloseAviCapture(std::move(capture_));
    capture_ = OpenAviCapture(path.toStdString(), avi_.channels);
    // Without a capture "Video" does nothing and Start waits for a "Save As..." that works.
    start_->setEnabled(false);
    if (!capture_) {
        aviPath_->clear();
        video_->setEnabled(false);
        return;
    }
    aviPath_->setText(path);
    video_->setEnabled(true);
    QTimer::singleShot(0, video_, &QPushButton::click);
}

void MoviePlaybackDialog::ChooseVideo() {
    if (!capture_) return;
    const std::optional<AviCompression> chosen = avi_.chooseCompression(avi_.compression);
    if (!chosen || !ChooseCompression(*capture_, *chosen)) return;
    avi_.compression = *chosen;
    start_->setEnabled(true);
}

AviCapturePtr MoviePlaybackDialog::takeCapture() {
    if (capture_ && !HasCompression(*capture_)) {
        CloseAviCapture(std::move(capture_));
        return nullptr;
    }
    return std::move(capture_);
}

MoviePlaybackChoice RunMoviePlaybackDialog(QWidget* parent, const QString& moviePath,
                                           int64_t movieLength, MovieAviSetup avi,
                                           const MoviePlaybackTexts& texts) {
    MoviePlaybackDialog dialog(moviePath, movieLength, parent, texts, std::move(avi));
    MoviePlaybackChoice choice;
    choice.start = dialog.exec() == QDialog::Accepted;
    choice.compression = dialog.compression();
    AviCapturePtr capture = dialog.takeCapture();
    if (choice.start) {
        choice.capture = std::move(capture);
    } else if (capture) {
        CloseAviCapture(std::move(capture));
    }
    return choice;
}

}  // namespace quil
