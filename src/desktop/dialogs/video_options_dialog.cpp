#include "desktop/dialogs/video_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/ui_text.h"

namespace quil {

namespace {

void Fill(QComboBox* box, const std::vector<std::string>& names) {
    box->clear();
    for (const std::string& n : names) box->addItem(QString::fromStdString(n));
}

}  // namespace

VideoOptionsDialog::VideoOptionsDialog(const Settings& settings, const std::filesystem::path& home,
                                       std::vector<std::pair<int, int>> modes, QWidget* parent)
    : QDialog(parent), modes_(std::move(modes)) {
    setWindowTitle(UiString("quil.video.title", "Video Configuration"));
    setObjectName("videoOptions");
    const DisplayOptions d = DisplayOptionsFrom(settings);
    pages = new QTabWidget(this);
    pages->addTab(BuildDisplayPage(d), UiString("quil.video.display.title", "Display"));
    pages->addTab(BuildEmulationPage(settings, home),
                  UiString("quil.video.emulation.title", "Emulation"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    TranslateOkCancel(*buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &VideoOptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &VideoOptionsDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(buttons);
}

QWidget* VideoOptionsDialog::BuildDisplayPage(const DisplayOptions& d) {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);

    auto* windowed = new QGroupBox(UiString("quil.video.display.windowed", "Windowed"), page);
    auto* wForm = new QFormLayout(windowed);
    windowedResolution = new QComboBox(windowed);
    Fill(windowedResolution, WindowedResolutionNames());
    windowedResolution->setCurrentIndex(std::clamp(d.windowedScale, 1, 4) - 1);
    windowedMethod = new QComboBox(windowed);
    FillWindowedMethods(d.windowedMethod);
    vsyncWindowed = new QCheckBox(
        UiString("quil.video.display.verticalsync", "Vertical Sync windowed display"), windowed);
    vsyncWindowed->setChecked(d.vsyncWindowed);
    wForm->addRow(UiString("quil.video.display.resolution", "Resolution"), windowedResolution);
    wForm->addRow(UiString("quil.video.display.drawingmethod", "Drawing Method"), windowedMethod);
    wForm->addRow(vsyncWindowed);
    // The method list depends on the resolution; the chosen method stays when the new list
    // has it.
    connect(windowedResolution, &QComboBox::currentIndexChanged, this,
            [this] { FillWindowedMethods(windowedMethod->currentIndex()); });

    auto* full = new QGroupBox(UiString("quil.video.display.fullscreen", "Fullscreen"), page);
    auto* fForm = new QFormLayout(full);
    fullscreenResolution = new QComboBox(full);
    int selected = 0;
    for (size_t i = 0; i < modes_.size(); ++i) {
        fullscreenResolution->addItem(
            QString::fromStdString(DisplayModeText(modes_[i].first, modes_[i].second)));
        if (modes_[i].first == d.fullscreenWidth && modes_[i].second == d.fullscreenHeight) {
            selected = static_cast<int>(i);
        }
    }
    fullscreenResolution->setCurrentIndex(selected);
    fullscreenMethod = new QComboBox(full);
    FillFullscreenMethods(d.fullscreenMethod);
    stretchFullscreen = new QCheckBox(
        UiString("quil.video.display.stretch", "Stretch to fill entire screen"), full);
    stretchFullscreen->setChecked(d.stretchFullscreen);
    tripleBuffering = new QCheckBox(
        UiString("quil.video.display.triplebuffer", "Triple Buffering with Vertical Sync"), full);
    tripleBuffering->setChecked(d.tripleBuffering);
    fullscreenOnOpen = new QCheckBox(
        UiString("quil.video.display.autofullscreen", "Go full screen when rom is opened"), full);
    fullscreenOnOpen->setChecked(d.fullscreenOnOpen);
    fForm->addRow(UiString("quil.video.display.resolution", "Resolution"), fullscreenResolution);
    fForm->addRow(UiString("quil.video.display.drawingmethod", "Drawing Method"), fullscreenMethod);
    fForm->addRow(stretchFullscreen);
    fForm->addRow(tripleBuffering);
    fForm->addRow(fullscreenOnOpen);
    connect(fullscreenResolution, &QComboBox::currentIndexChanged, this,
            [this] { FillFullscreenMethods(fullscreenMethod->currentIndex()); });

    layout->addWidget(windowed);
    layout->addWidget(full);
    return page;
}

void VideoOptionsDialog::FillWindowedMethods(int keep) {
    const auto names = WindowedMethodNames(windowedResolution->currentIndex() + 1);
    Fill(windowedMethod, names);
    windowedMethod->setCurrentIndex(MethodListPosition(keep, names.size()));
}

void VideoOptionsDialog::FillFullscreenMethods(int keep) {
    const int i = fullscreenResolution->currentIndex();
    const auto names = i >= 0 && static_cast<size_t>(i) < modes_.size()
                           ? FullscreenMethodNames(modes_[i].first, modes_[i].second)
                           : FullscreenMethodNames(0, 0);
    Fill(fullscreenMethod, names);
    fullscreenMethod->setCurrentIndex(MethodListPosition(keep, names.size()));
}

QWidget* VideoOptionsDialog::BuildEmulationPage(const Settings& s,
                                                const std::filesystem::path& home) {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* frame = new QGroupBox(UiString("quil.video.emulation.paletteframe", "Palette"), page);
    auto* inner = new QVBoxLayout(frame);
    yuvPalette = new QRadioButton(
        UiString("quil.video.emulation.yuvpalette", "YUV (NTSC Generated)"), frame);
    rgbPalette = new QRadioButton(UiString("quil.video.emulation.rgbpalette", "RGB"), frame);
    customPalette = new QRadioButton(
        UiString("quil.video.emulation.custompalette", "Custom (palettes subfolder)"), frame);
    paletteFiles = new QComboBox(frame);
    for (const std::string& name : PaletteFiles(home)) {
        paletteFiles->addItem(QString::fromStdString(name));
    }
    const int current = paletteFiles->findText(QString::fromStdString(s.paletteName));
    if (current >= 0) paletteFiles->setCurrentIndex(current);
    switch (PaletteChoiceFrom(s)) {
        case PaletteChoice::kYuv:
            yuvPalette->setChecked(true);
            break;
        case PaletteChoice::kRgb:
            rgbPalette->setChecked(true);
            break;
        case PaletteChoice::kCustom:
            customPalette->setChecked(true);
            break;
    }
    paletteFiles->setEnabled(customPalette->isChecked());
    connect(customPalette, &QRadioButton::toggled, paletteFiles, &QComboBox::setEnabled);
    inner->addWidget(yuvPalette);
    inner->addWidget(rgbPalette);
    inner->addWidget(customPalette);
    inner->addWidget(paletteFiles);
    layout->addWidget(frame);
    layout->addStretch(1);
    return page;
}

DisplayOptions VideoOptionsDialog::displayOptions() const {
    DisplayOptions d;
    d.windowedScale = windowedResolution->currentIndex() + 1;
    d.windowedMethod = std::max(0, windowedMethod->currentIndex());
    d.vsyncWindowed = vsyncWindowed->isChecked();
    const int mode = fullscreenResolution->currentIndex();
    if (mode >= 0 && static_cast<size_t>(mode) < modes_.size()) {
        d.fullscreenWidth = modes_[mode].first;
        d.fullscreenHeight = modes_[mode].second;
    }
    d.fullscreenMethod = std::max(0, fullscreenMethod->currentIndex());
    d.stretchFullscreen = stretchFullscreen->isChecked();
    d.tripleBuffering = tripleBuffering->isChecked();
    d.fullscreenOnOpen = fullscreenOnOpen->isChecked();
    return d;
}

PaletteChoice VideoOptionsDialog::paletteChoice() const {
    if (customPalette->isChecked()) return PaletteChoice::kCustom;
    return rgbPalette->isChecked() ? PaletteChoice::kRgb : PaletteChoice::kYuv;
}

std::string VideoOptionsDialog::paletteFile() const {
    return paletteFiles->currentText().toStdString();
}

void VideoOptionsDialog::accept() {
    if (apply && !apply()) return;
    QDialog::accept();
}

}  // namespace quil
